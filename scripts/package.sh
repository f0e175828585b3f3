#!/usr/bin/env bash
# Builds the Debian package in build/deb/ and prints its path. The build is a package build:
# Debian's compiler and linker flags from dpkg-buildflags (hardening included), the Python
# module, no tests, and neither GoogleTest nor Qt Test looked for.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/deb}
scripts/deps.sh --package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV7X_TESTS=OFF -DQV7X_PYTHON=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
  -DQV7X_WERROR="${QV7X_WERROR:-OFF}" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)" \
  >/dev/null
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/qv7x-eval_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/qv7x-eval_*.deb
