#!/usr/bin/env bash
# Builds the Debian package from an existing build folder, unpacks it into a staging folder and
# checks it: the layout, desktop-file-validate, appstreamcli validate, lintian (no errors) and
# the staged program's --version.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
[ -f "$build_dir/CPackConfig.cmake" ] || { echo "check-package: no configured build in $build_dir" >&2; exit 1; }

failures=0
fail() { echo "check-package: FAIL: $*" >&2; failures=$((failures + 1)); }

echo "-- Building the package"
(cd "$build_dir" && rm -f varnexcw_*.deb && cpack -G DEB >cpack.log 2>&1) || { cat "$build_dir/cpack.log" >&2; exit 1; }
deb=$(ls "$build_dir"/varnexcw_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "   $deb"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dpkg-deb -x "$deb" "$stage"
dpkg-deb -e "$deb" "$stage/DEBIAN"

echo "-- Layout"
expect_file() { [ -f "$stage/$1" ] || fail "missing $1"; }
expect_program() { if ! [ -f "$stage/$1" ] || ! [ -x "$stage/$1" ]; then fail "missing program $1"; fi; }
for program in varnexcw varnexcw-demo; do
  expect_program "usr/lib/varnexcw/$program"
  [ "$(readlink "$stage/usr/bin/$program")" = "../lib/varnexcw/$program" ] || fail "usr/bin/$program is not a link to the program"
  expect_file "usr/share/man/man1/$program.1.gz"
done
expect_file usr/lib/varnexcw/corvaneconfig.dtd
expect_file usr/share/applications/varnexcw.desktop
expect_file usr/share/metainfo/net.corvane.varnexcw.metainfo.xml
expect_file usr/share/icons/hicolor/scalable/apps/varnexcw.svg
for size in 16 22 24 32 48 64 128 256; do
  png="usr/share/icons/hicolor/${size}x${size}/apps/varnexcw.png"
  expect_file "$png"
  if [ -f "$stage/$png" ] && ! file "$stage/$png" | grep -q "PNG image data, $size x $size"; then
    fail "$png is not $size x $size"
  fi
done
expect_file usr/share/doc/varnexcw/copyright
expect_file usr/share/doc/varnexcw/changelog.gz
# Nothing may be writable by others, and nothing is setuid: capabilities come from postinst.
if found=$(find "$stage/usr" \( -perm -o+w -not -type l \) -o -perm /6000) && [ -n "$found" ]; then
  fail "world-writable or setuid files: $found"
fi
grep -q '^Exec=varnexcw$' "$stage/usr/share/applications/varnexcw.desktop" || fail "desktop entry does not start varnexcw"
grep -q '^Icon=varnexcw$' "$stage/usr/share/applications/varnexcw.desktop" || fail "desktop entry does not name the icon"
# shellcheck disable=SC2016 # the script's own text, $program unexpanded
grep -q 'setcap cap_net_admin,cap_net_raw+ep "\$program"' "$stage/DEBIAN/postinst" || fail "postinst does not set the capabilities"
grep -q '^ *program="/usr/lib/varnexcw/varnexcw"$' "$stage/DEBIAN/postinst" || fail "postinst names another program"
dpkg-deb -f "$deb" Depends | grep -q 'network-manager-l2tp' || fail "no dependency on network-manager-l2tp"

echo "-- desktop-file-validate"
desktop-file-validate "$stage/usr/share/applications/varnexcw.desktop" || fail "desktop-file-validate"

echo "-- appstreamcli validate"
appstreamcli validate --no-net "$stage/usr/share/metainfo/net.corvane.varnexcw.metainfo.xml" || fail "appstreamcli validate"

echo "-- lintian"
lintian_status=0
lintian --fail-on error "$deb" >"$stage/lintian.txt" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$stage/lintian.txt" || true  # warnings are shown, not fatal
((lintian_status == 0)) || fail "lintian reports errors"

echo "-- Staged programs"
for program in varnexcw varnexcw-demo; do
  line=$("$stage/usr/bin/$program" --version | head -n 1) || fail "$program --version failed"
  echo "   $line"
  [ "$line" = "$program (Varnex Connection Wizard) $version" ] || fail "$program --version printed: $line"
  "$stage/usr/bin/$program" --help | grep -q '^Exit status:' || fail "$program --help names no exit statuses"
done

if ((failures)); then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: $deb passed"
