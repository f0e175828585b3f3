#!/usr/bin/env bash
# Configures build/ and builds there (executables in build/bin/).
#   scripts/build.sh [-DNAME=VALUE...] [TARGET...]
# -D arguments go to cmake after the defaults; the other arguments name the targets to build
# (default: all). Warnings are errors only with QV7X_WERROR=ON in the environment (CI sets it):
# the flag is given on every configure, so the run's build and the tests' build compile alike
# and neither rebuilds what the other built.
set -euo pipefail
cd "$(dirname "$0")/.."
settings=()
targets=()
for arg in "$@"; do
  case "$arg" in
    -D*) settings+=("$arg") ;;
    *) targets+=(--target "$arg") ;;
  esac
done
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV7X_WERROR="${QV7X_WERROR:-OFF}" \
  "${settings[@]}" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
