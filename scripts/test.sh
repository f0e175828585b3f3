#!/usr/bin/env bash
# Installs what is missing (the test packages too), builds everything into build/ with the tests,
# and runs every test (offscreen, against the simulated board). The package checks build the
# .deb in build/deb/ as scripts/package.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
scripts/build.sh -DQV7X_TESTS=ON -DQV7X_PYTHON=ON
export QT_QPA_PLATFORM=offscreen
# One test at a time: the tests wait on real serial time-outs and on a simulated board that
# needs its CPU when it answers.
ctest --test-dir build --output-on-failure --timeout 300
