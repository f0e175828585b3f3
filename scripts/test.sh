#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen, against the simulated board).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh -DQV7X_WERROR=ON
export QT_QPA_PLATFORM=offscreen
# One test at a time: the tests wait on real serial time-outs and on a simulated board that
# needs its CPU when it answers.
ctest --test-dir build --output-on-failure --timeout 300
