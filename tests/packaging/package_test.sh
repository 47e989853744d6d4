#!/bin/sh
# Builds the Debian package from the build and checks its file list (dpkg-deb -c): the launcher
# and the program under /opt/wkrt, the command on the PATH, the desktop entry, the metainfo and
# the icons where desktops look for them, and nothing else; then the entry starts the launcher.
# Without cpack or dpkg-deb the test ends as skipped (77).
#   package_test.sh CPACK BUILD_DIR PROGRAM_DIR
set -eu
cpack=$1 build=$2 programs=$3
for tool in "$cpack" dpkg-deb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
set -- "$tmp"/out/wkrt_*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAIL: cpack made no single wkrt_*.deb"
    ls "$tmp/out"
    exit 1
fi
deb=$1

# Files and links only, as "path" or "path -> target", sorted.
dpkg-deb -c "$deb" >"$tmp/list"
awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$tmp/list" |
    sort >"$tmp/files"
{
    echo "./opt/wkrt/bin/wkrt"
    echo "./opt/wkrt/bin/wkrt-cli"
    echo "./opt/wkrt/$programs/wKRT"
    echo "./usr/bin/wkrt -> /opt/wkrt/bin/wkrt"
    echo "./usr/bin/wkrt-cli -> /opt/wkrt/bin/wkrt-cli"
    echo "./usr/share/applications/wkrt.desktop"
    for side in 16 22 24 32 48 64 128 256; do
        echo "./usr/share/icons/hicolor/${side}x$side/apps/wkrt.png"
    done
    echo "./usr/share/icons/hicolor/scalable/apps/wkrt.svg"
    echo "./usr/share/metainfo/org.vantorplus.wkrt.metainfo.xml"
} | sort >"$tmp/expected"
if ! diff -u "$tmp/expected" "$tmp/files"; then
    echo "FAIL: the package's files differ from the expected list (- expected, + in the package)"
    exit 1
fi

failures=0
grep -q '^-rwxr-xr-x root/root .* \./opt/wkrt/bin/wkrt$' "$tmp/list" ||
    { echo "FAIL: the launcher is not an executable of root's"; failures=1; }
dpkg-deb -x "$deb" "$tmp/root"
grep -qxF 'Exec="/opt/wkrt/bin/wkrt"' "$tmp/root/usr/share/applications/wkrt.desktop" ||
    { echo "FAIL: the desktop entry does not start /opt/wkrt/bin/wkrt"; failures=1; }
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
*libqt6widgets6*) ;;
*) echo "FAIL: Depends lacks the Qt widgets library: $depends"; failures=1 ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): $(wc -l <"$tmp/files") files as expected; Depends: $depends"
