#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# every test there. Any report (memory error, leak, undefined behaviour) fails its test. No
# report is suppressed: the offscreen Qt runs of the tests leave nothing behind.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
# -O1: the sanitizers' reports stay exact, and the tests keep the board's timing.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQV7X_SANITIZE=ON -DQV7X_WERROR=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The package is no sanitizer build: scripts/test.sh checks it.
ctest --test-dir build-asan --output-on-failure --timeout 300 -E '^install_and_package$'
