#!/usr/bin/env bash
# Builds the package as scripts/package.sh does (no tests, neither GoogleTest nor Qt Test looked
# for; the Python module included), installs that build into a temporary prefix and checks what lands there, validates the
# desktop entry, the AppStream metainfo and the man pages, and checks the .deb: its control
# fields, contents, stripped and hardened binaries, and lintian with no error and no warning.
#   install_test.sh SOURCE_DIR PACKAGE_BUILD_DIR VERSION
set -uo pipefail
source_dir=$1
tree=$2
version=$3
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

"$source_dir/scripts/package.sh" "$tree" >"$work/build.log" 2>&1 ||
  { echo "the package build failed:"; tail -40 "$work/build.log"; exit 1; }
check "built without tests" grep -qx 'QV7X_TESTS:BOOL=OFF' "$tree/CMakeCache.txt"
check "GoogleTest and Qt Test not looked for" \
  test -z "$(grep -E '^(GTest|Qt6Test)_DIR:PATH=/' "$tree/CMakeCache.txt")"

cmake --install "$tree" --prefix "$work/prefix" >/dev/null || { echo "install failed"; exit 1; }
expected="bin/qv7x
bin/qv7x-boardsim
bin/qv7x-eval
lib/python3.11/dist-packages/qv7x/__init__.py
lib/python3.11/dist-packages/qv7x/_qv7x.cpython-311-x86_64-linux-gnu.so
lib/python3.11/dist-packages/qv7x/_qv7x.pyi
lib/python3.11/dist-packages/qv7x/py.typed
share/applications/org.qv7x.Evaluation.desktop
share/doc/qv7x-eval/README.Debian
share/doc/qv7x-eval/changelog.Debian.gz
share/doc/qv7x-eval/copyright
share/icons/hicolor/scalable/apps/org.qv7x.Evaluation.svg
share/lintian/overrides/qv7x-eval
share/man/man1/qv7x-boardsim.1.gz
share/man/man1/qv7x-eval.1.gz
share/man/man1/qv7x.1.gz
share/metainfo/org.qv7x.Evaluation.metainfo.xml"
actual=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort)
check "installed files" test "$actual" = "$expected"
for exe in qv7x qv7x-boardsim qv7x-eval; do
  check "$exe --version" test "$("$work/prefix/bin/$exe" --version)" = "$exe $version"
  check "$exe(1) names the version" \
    grep -q "\"$exe $version\"" <(zcat "$work/prefix/share/man/man1/$exe.1.gz")
done
check "the Python module imports" env PYTHONPATH="$work/prefix/lib/python3.11/dist-packages" \
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "import qv7x; qv7x.Board"
check "changelog names the version" \
  grep -q "^qv7x-eval ($version-1) " <(zcat "$work/prefix/share/doc/qv7x-eval/changelog.Debian.gz")
check "metainfo names the version" grep -q "<release version=\"$version\"" \
  "$work/prefix/share/metainfo/org.qv7x.Evaluation.metainfo.xml"

check "desktop entry" desktop-file-validate \
  "$work/prefix/share/applications/org.qv7x.Evaluation.desktop"
check "metainfo" appstreamcli validate --no-net --pedantic \
  "$work/prefix/share/metainfo/org.qv7x.Evaluation.metainfo.xml"
if command -v xmllint >/dev/null; then
  check "icon is well-formed SVG" xmllint --noout \
    "$work/prefix/share/icons/hicolor/scalable/apps/org.qv7x.Evaluation.svg"
fi
if command -v man >/dev/null; then
  man_warnings() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null | grep . && return 1 || return 0; }
  for page in "$work"/prefix/share/man/man1/*.gz; do
    check "$(basename "$page") renders without warnings" man_warnings "$page"
  done
fi

deb="$tree/qv7x-eval_$version-1_$(dpkg --print-architecture).deb"
check ".deb built" test -f "$deb"
if [ -f "$deb" ]; then
  field() { dpkg-deb -f "$deb" "$1"; }
  check "Package" test "$(field Package)" = qv7x-eval
  check "Version" test "$(field Version)" = "$version-1"
  check "Section" test "$(field Section)" = electronics
  check "Maintainer" grep -Eq '^[^<]+ <[^@]+@[a-z0-9-]+(\.[a-z0-9-]+)+>$' <<<"$(field Maintainer)"
  depends=$(field Depends)
  for package in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 qt6-qpa-plugins python3; do
    check "Depends names $package" grep -q "\\b$package\\b" <<<"$depends"
  done
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
  # Under /usr the module goes where Debian's packaged modules go.
  check ".deb contents" test "$contents" = "$(sed 's|^lib/python3\.[0-9]*/|lib/python3/|' <<<"$expected")"
  dpkg-deb -x "$deb" "$work/deb"
  for exe in qv7x qv7x-boardsim qv7x-eval; do
    binary="$work/deb/usr/bin/$exe"
    check "$exe is stripped" test -z "$(readelf -W -S "$binary" | grep -E '\.symtab|\.debug_')"
    check "$exe binds now" grep -q 'BIND_NOW' <(readelf -W -d "$binary")
    check "$exe has read-only relocations" grep -q 'GNU_RELRO' <(readelf -W -l "$binary")
    check "$exe has a stack protector" grep -q '__stack_chk_fail' <(readelf -W --dyn-syms "$binary")
  done
  module=$(ls "$work"/deb/usr/lib/python3/dist-packages/qv7x/_qv7x.*.so)
  check "the Python module is stripped" test -z "$(readelf -W -S "$module" | grep -E '\.symtab|\.debug_')"
  check "the Python module binds now" grep -q 'BIND_NOW' <(readelf -W -d "$module")
  check "qv7x-eval is fortified" grep -q '__[a-z]*_chk\b' <(readelf -W --dyn-syms "$work/deb/usr/bin/qv7x-eval")
  if command -v lintian >/dev/null; then
    check "lintian: no error, no warning" lintian --fail-on error,warning "$deb"
  else
    failed=$((failed + 1))
    echo "FAILED: lintian is not installed (scripts/deps.sh --tests installs it)"
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
