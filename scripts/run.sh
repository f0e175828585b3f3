#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
#   scripts/run.sh          against the simulated board (started here, stopped when you exit)
#   scripts/run.sh --board  against a real board on the machine's serial ports (or QV7X_PORTS)
#   scripts/run.sh --engineering  simulated board and simulated GPIB instrument, with the "Eng" tab
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: qv7x-eval needs a graphical session (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "Without one, try: xvfb-run scripts/run.sh" >&2
  exit 1
fi
if [ "${1:-}" = "--board" ]; then
  exec build/bin/qv7x-eval
fi
eval_args=()
if [ "${1:-}" = "--engineering" ]; then
  eval_args=(--engineering)
  export LD_LIBRARY_PATH="$PWD/build/sim-gpib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi
exec 3< <(exec build/bin/qv7x-boardsim --wire-timing)
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
read -r -t 10 port <&3 || { echo "The simulated board did not start." >&2; exit 1; }
echo "Simulated board on $port"
QV7X_PORTS="$port" build/bin/qv7x-eval "${eval_args[@]}"
