#!/usr/bin/env bash
# Installs the Debian packages that are missing (with apt-get, through sudo when not root).
#   scripts/deps.sh             what building and running the programs needs (scripts/run.sh)
#   scripts/deps.sh --package   and what the Python module and the .deb need (scripts/package.sh)
#   scripts/deps.sh --tests     and what the tests need (scripts/test.sh, scripts/sanitize.sh)
#   scripts/deps.sh --headless  and a virtual display (scripts/run.sh --headless)
set -euo pipefail
# qt6-svg-dev writes the Real-time plot as SVG; qt6-charts-dev (Debian's package needs
# libqt6opengl6-dev beside it) is found by the build;
# build-essential brings dpkg-dev, which builds the .deb (scripts/package.sh).
packages=(build-essential cmake qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
          fonts-dejavu-core)
# pybind11-dev and python3-dev build the Python module, which the .deb holds.
package=(pybind11-dev python3-dev)
# xvfb-run needs xauth, which xvfb only recommends.
headless=(xvfb xauth)
# GoogleTest; clang and its runtime (libFuzzer, sanitizers) for the loader's fuzz target and
# scripts/sanitize.sh; the desktop-entry and AppStream validators and lintian check the installed
# files and the .deb; a virtual display; locales: the tests run again under desktop languages
# that write a decimal comma; python3-pytest runs the Python module's tests.
tests=("${package[@]}" libgtest-dev googletest clang libclang-rt-dev desktop-file-utils appstream
       lintian "${headless[@]}" locales python3-pytest)
comma_locales=()
for option in "$@"; do
  case "$option" in
    --tests) packages+=("${tests[@]}"); comma_locales=(de_DE fr_FR) ;;
    --package) packages+=("${package[@]}") ;;
    --headless) packages+=("${headless[@]}") ;;
    *) echo "usage: scripts/deps.sh [--package] [--tests] [--headless]" >&2; exit 2 ;;
  esac
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The languages the tests use, generated once (locale -a spells them de_DE.utf8).
available=$(locale -a 2>/dev/null || true)
ungenerated=()
for l in "${comma_locales[@]}"; do
  grep -qix "$l.utf-\?8" <<<"$available" || ungenerated+=("$l")
done
if ((${#ungenerated[@]})); then
  for l in "${ungenerated[@]}"; do
    grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null ||
      echo "$l.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen
fi
