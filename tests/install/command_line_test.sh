#!/usr/bin/env bash
# The three programs' --version, and qv7x-eval's refusal of what it does not understand.
# No display is given to qv7x-eval, so one that fails to refuse stops with 1 (no display)
# instead of opening a window.
#   command_line_test.sh BIN_DIR VERSION
set -uo pipefail
bin=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export QV7X_PORTS=
passed=0
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAILED: $1"
  sed 's/^/  stdout: /' "$work/out"
  sed 's/^/  stderr: /' "$work/err"
}
# expect NAME STATUS STDOUT_PATTERN STDERR_PATTERN PROGRAM ARGS...: the exit status, and each
# stream matching its pattern (a bash regular expression over the whole text, newlines
# included; an empty pattern: the stream is empty).
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  timeout 20 "$bin/$1" "${@:2}" >"$work/out" 2>"$work/err" </dev/null
  local actual=$?
  if [ "$actual" -ne "$status" ]; then
    fail "$name: exit status $actual, expected $status"
  elif ! matches "$work/out" "$out" || ! matches "$work/err" "$err"; then
    fail "$name: output"
  else
    passed=$((passed + 1))
  fi
}
matches() {  # matches FILE PATTERN
  local text
  text=$(cat "$1"; echo .)  # the dot keeps the trailing newlines
  text=${text%.}
  if [ -z "$2" ]; then [ -z "$text" ]; else [[ $text =~ $2 ]]; fi
}

nl=$'\n'
v=${version//./\\.}
for program in qv7x-eval qv7x qv7x-boardsim; do
  expect "$program --version" 0 "^$program $v$nl\$" "" "$program" --version
done
expect "qv7x-eval with Qt's options" 0 "^qv7x-eval $v$nl\$" "" \
  qv7x-eval -style fusion -reverse --engineering --version

usage="^qv7x-eval: [^$nl]+$nl${nl}Usage: qv7x-eval "
while IFS='|' read -r name args; do
  read -ra words <<<"$args"
  expect "qv7x-eval refuses $name" 2 "" "$usage" qv7x-eval "${words[@]}"
done <<'CASES'
an unknown long option|--bogus
an unknown single-dash option|-bogus
a stray argument|stray
a stray argument after its options|--engineering stray
a Qt option without its value|-style
CASES

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
