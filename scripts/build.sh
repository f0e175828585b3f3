#!/usr/bin/env bash
# Configures and builds everything into build/ (executables in build/bin/). Extra arguments go
# to cmake (scripts/test.sh turns warnings into errors with -DQV7X_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
