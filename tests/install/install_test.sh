#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there, validates the desktop
# entry, the AppStream metainfo and the man page with Debian's tools where they are installed,
# and builds the .deb to check its control fields and contents.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check NAME COMMAND...
  if "${@:2}" >"$work/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1"
    sed 's/^/  /' "$work/out"
  fi
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "install failed"; exit 1; }
expected="bin/qv7x
bin/qv7x-boardsim
bin/qv7x-eval
lib/python3.11/dist-packages/qv7x/__init__.py
lib/python3.11/dist-packages/qv7x/_qv7x.cpython-311-x86_64-linux-gnu.so
lib/python3.11/dist-packages/qv7x/_qv7x.pyi
lib/python3.11/dist-packages/qv7x/py.typed
share/applications/org.qv7x.Evaluation.desktop
share/icons/hicolor/scalable/apps/org.qv7x.Evaluation.svg
share/man/man1/qv7x.1.gz
share/metainfo/org.qv7x.Evaluation.metainfo.xml"
actual=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort)
check "installed files" test "$actual" = "$expected"
for exe in qv7x qv7x-boardsim qv7x-eval; do
  check "$exe is executable" test -x "$work/prefix/bin/$exe"
done
check "qv7x --help runs" "$work/prefix/bin/qv7x" --help
check "the Python module imports" env PYTHONPATH="$work/prefix/lib/python3.11/dist-packages" \
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "import qv7x; qv7x.Board"

if command -v desktop-file-validate >/dev/null; then
  check "desktop entry" desktop-file-validate \
    "$work/prefix/share/applications/org.qv7x.Evaluation.desktop"
else
  echo "desktop-file-validate is not installed: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  check "metainfo" appstreamcli validate --no-net --pedantic \
    "$work/prefix/share/metainfo/org.qv7x.Evaluation.metainfo.xml"
else
  echo "appstreamcli is not installed: metainfo not validated"
fi
if command -v xmllint >/dev/null; then
  check "icon is well-formed SVG" xmllint --noout \
    "$work/prefix/share/icons/hicolor/scalable/apps/org.qv7x.Evaluation.svg"
fi
if command -v man >/dev/null; then
  man_warnings() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null | grep . && return 1 || return 0; }
  check "man page renders without warnings" man_warnings "$work/prefix/share/man/man1/qv7x.1.gz"
fi

if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null 2>&1)
  deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -1)
  check ".deb built" test -n "$deb"
  if [ -n "$deb" ]; then
    field() { dpkg-deb -f "$deb" "$1"; }
    check "Package" test "$(field Package)" = qv7x-eval
    check "Section" test "$(field Section)" = electronics
    depends=$(field Depends)
    for package in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 qt6-qpa-plugins python3; do
      check "Depends names $package" grep -q "\\b$package\\b" <<<"$depends"
    done
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
    # Under /usr the module goes where Debian's packaged modules go.
    check ".deb contents" test "$contents" = "$(sed 's|^lib/python3\.[0-9]*/|lib/python3/|' <<<"$expected")"
  fi
else
  echo "cpack or dpkg-deb is not installed: the .deb is not checked"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
