#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when they are missing.
set -euo pipefail
# qt6-charts-dev draws the Real-time trend (Debian's package needs libqt6opengl6-dev beside it);
# clang and its runtime (libFuzzer, sanitizers) build the loader's fuzz target for the tests;
# the desktop-entry and AppStream validators and dpkg-dev check the installed files and the .deb;
# locales: the tests run again under desktop languages that write a decimal comma;
# pybind11-dev and python3-dev build the Python module, python3-pytest runs its tests.
packages=(build-essential cmake qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
          libgtest-dev googletest fonts-dejavu-core clang libclang-rt-dev desktop-file-utils
          appstream dpkg-dev locales pybind11-dev python3-dev python3-pytest)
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
comma_locales=(de_DE fr_FR)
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
