#!/usr/bin/env bash
# scripts/run.sh answers at once, before installing or building anything, when there is no
# display or when its argument is not understood. apt-get, dpkg-query and cmake are replaced by
# stand-ins that note being called.
#   run_script_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in apt-get dpkg-query cmake sudo; do
  printf '#!/bin/sh\necho %s >>"%s/called"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
passed=0
failed=0
# expect NAME STATUS STDERR_TEXT [ENV...] -- ARGS...
expect() {
  local name=$1 status=$2 text=$3
  shift 3
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  rm -f "$work/called"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" "${env[@]}" \
    timeout 20 "$source_dir/scripts/run.sh" "$@" >"$work/out" 2>"$work/err" </dev/null
  local actual=$?
  if [ "$actual" -ne "$status" ] || ! grep -qF -- "$text" "$work/err" || [ -e "$work/called" ]; then
    failed=$((failed + 1))
    echo "FAILED: $name (exit status $actual, expected $status)"
    sed 's/^/  stderr: /' "$work/err"
    [ ! -e "$work/called" ] || sed 's/^/  called: /' "$work/called"
  else
    passed=$((passed + 1))
  fi
}

expect "no display" 1 "scripts/run.sh --headless" -- 
expect "no display, with --board" 1 "ssh -X" -- --board
expect "an unknown argument" 2 "usage: scripts/run.sh" DISPLAY=:0 -- --bogus

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
