#!/usr/bin/env bash
# Installs what is missing, builds the programs it runs, and starts the program.
#   scripts/run.sh          against the simulated board (started here, stopped when you exit)
#   scripts/run.sh --board  against a real board on the machine's serial ports (or QV7X_PORTS)
#   scripts/run.sh --engineering  simulated board and simulated GPIB instrument, with the "Eng" tab
#   scripts/run.sh --headless [...]  on a virtual display (Xvfb, installed when missing): nothing
#                           is shown; for a machine without a screen
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--headless" ]; then
  shift
  scripts/deps.sh --headless
  export QV7X_HEADLESS=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" scripts/run.sh "$@"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'TEXT'
No display: qv7x-eval needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set).
- Over ssh, log in with 'ssh -X' from a machine with a screen: the window opens there.
- To run it anyway on a virtual display (Xvfb, installed when missing; nothing is shown):
    scripts/run.sh --headless
TEXT
  exit 1
fi
if [ -n "${QV7X_HEADLESS:-}" ]; then
  echo "On the virtual display $DISPLAY: nothing is shown. Ctrl+C stops it." >&2
fi
case "${1:-}" in
  "" | --board | --engineering) ;;
  *) echo "usage: scripts/run.sh [--headless] [--board | --engineering]" >&2; exit 2 ;;
esac

scripts/deps.sh
# A first configure leaves the tests and the Python module out, so running needs none of their
# packages; scripts/test.sh turns them on in the same folder, with the same flags.
settings=()
[ -f build/CMakeCache.txt ] || settings=(-DQV7X_TESTS=OFF -DQV7X_PYTHON=OFF)
targets=(qv7x-eval qv7x-boardsim qv7x)
[ "${1:-}" != "--engineering" ] || targets+=(qv7x_gpibsim)
scripts/build.sh "${settings[@]}" "${targets[@]}"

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
