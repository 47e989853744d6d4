#!/bin/sh
# Builds the Debian package from the build and checks its file list (dpkg-deb -c): under /usr
# the launcher and the tool on the PATH, the program beside them in libexec, the desktop entry,
# the metainfo and the icons where desktops look for them, the manual pages, the copyright file
# and the changelog, and nothing else; then the entry starts the launcher, the dependencies
# take Qt and its Russian texts, and lintian finds no error and no warning in the package.
# Without cpack or dpkg-deb the test ends as skipped (77); without lintian (the Debian package
# lintian) it ends as skipped once everything else has passed.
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
    echo "./usr/bin/wkrt"
    echo "./usr/bin/wkrt-cli"
    echo "./usr/$programs/wKRT"
    echo "./usr/$programs/wkrt-cli-tool"
    echo "./usr/share/applications/wkrt.desktop"
    echo "./usr/share/doc/wkrt/changelog.gz"
    echo "./usr/share/doc/wkrt/copyright"
    echo "./usr/share/man/man1/wkrt-cli.1.gz"
    echo "./usr/share/man/man1/wkrt.1.gz"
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
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/wkrt$' "$tmp/list" ||
    { echo "FAIL: the launcher is not an executable of root's"; failures=1; }
dpkg-deb -x "$deb" "$tmp/root"
grep -qxF 'Exec="/usr/bin/wkrt"' "$tmp/root/usr/share/applications/wkrt.desktop" ||
    { echo "FAIL: the desktop entry does not start /usr/bin/wkrt"; failures=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 qt6-translations-l10n; do
    case $depends in
    *"$needed"*) ;;
    *) echo "FAIL: Depends lacks $needed: $depends"; failures=1 ;;
    esac
done

skipped=""
if command -v lintian >/dev/null 2>&1; then
    # lintian warns when it runs as root; that says nothing about the package.
    if ! lintian --fail-on error,warning "$deb" >"$tmp/lintian" 2>"$tmp/lintian.err"; then
        cat "$tmp/lintian" "$tmp/lintian.err"
        echo "FAIL: lintian finds errors or warnings in the package"
        failures=1
    fi
else
    skipped="lintian (Debian package lintian)"
fi
[ "$failures" -eq 0 ] || exit 1
if [ -n "$skipped" ]; then
    echo "skipped: not installed: $skipped"
    exit 77
fi
echo "$(basename "$deb"): $(wc -l <"$tmp/files") files as expected, lintian clean; Depends: $depends"
