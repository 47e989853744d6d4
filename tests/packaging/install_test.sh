#!/bin/sh
# Installs the build into a fresh prefix and checks what a desktop needs of it: the launcher and
# the program, the desktop entry with a name a person recognises, the AppStream metainfo with its
# home page and screenshot, every size of the icon theme, the manual pages and the copyright.
# The validators come from the Debian packages desktop-file-utils and appstream; without them
# the test ends as skipped (77) once everything else has passed.
#   install_test.sh CMAKE BUILD_DIR PROGRAM_DIR
set -eu
cmake=$1 build=$2 programs=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
. "$(dirname "$0")/test_lib.sh"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

for f in bin/wkrt bin/wkrt-cli "$programs/wKRT" "$programs/wkrt-cli-tool"; do
    [ -f "$prefix/$f" ] && [ -x "$prefix/$f" ] || fail "$f is not an installed program"
done
# The installed wkrt-cli runs the tool proper from the programs' folder: a command it does not
# know is the tool's usage error, not the front's "missing" failure.
status=0
"$prefix/bin/wkrt-cli" no-such-command >"$tmp/cli.out" 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q "unknown command: no-such-command" "$tmp/cli.out" ||
    fail "the installed wkrt-cli does not reach its tool (status $status: $(cat "$tmp/cli.out"))"
for page in wkrt wkrt-cli; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null || fail "no manual page $page(1)"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    "$prefix/share/doc/wkrt/copyright" 2>/dev/null || fail "no machine-readable copyright file"
gzip -t "$prefix/share/doc/wkrt/changelog.gz" 2>/dev/null || fail "no changelog.gz"

# Width and height from the PNG header: the signature, then the IHDR chunk.
png_size() {
    od -An -tu1 -N24 "$1" | tr -s ' \n' '  ' | awk '{
        if ($1 != 137 || $2 != 80 || $3 != 78 || $4 != 71) { print "not a PNG"; exit }
        printf "%dx%d", (($17 * 256 + $18) * 256 + $19) * 256 + $20,
                        (($21 * 256 + $22) * 256 + $23) * 256 + $24 }'
}
icons=$prefix/share/icons/hicolor
for side in 16 22 24 32 48 64 128 256; do
    png=$icons/${side}x$side/apps/wkrt.png
    if [ ! -f "$png" ]; then
        fail "no $side px icon"
    elif [ "$(png_size "$png")" != "${side}x$side" ]; then
        fail "$png is $(png_size "$png"), not ${side}x$side"
    fi
done
grep -q '<svg' "$icons/scalable/apps/wkrt.svg" 2>/dev/null || fail "no scalable icon"

entry=$prefix/share/applications/wkrt.desktop
metainfo=$prefix/share/metainfo/org.vantorplus.wkrt.metainfo.xml
if [ -f "$entry" ]; then
    # The icon by its theme name, so the desktop picks the size it needs; the launcher by the
    # full path it was installed to.
    grep -qx 'Icon=wkrt' "$entry" || fail "the desktop entry does not name the icon wkrt"
    grep -qxF "Exec=\"$prefix/bin/wkrt\"" "$entry" || fail "the desktop entry does not start $prefix/bin/wkrt"
    # The menu shows the program by what it is, not by the application title.
    grep -qxF 'Name=wKRT — генератор карт Vantor PLUS' "$entry" || fail "the desktop entry's Name"
    grep -qxF 'GenericName=Генератор карт' "$entry" || fail "the desktop entry's GenericName"
else
    fail "no desktop entry"
fi
if [ -f "$metainfo" ]; then
    grep -q '<url type="homepage">https://' "$metainfo" || fail "the metainfo has no home page"
    grep -q '<screenshot type="default">' "$metainfo" && grep -q '<image>https://' "$metainfo" ||
        fail "the metainfo has no screenshot"
else
    fail "no metainfo"
fi

skipped=""
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "desktop-file-validate"
else
    skipped="$skipped desktop-file-validate (Debian package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    # The whole tree: the metainfo itself, and the desktop entry it names as its launchable.
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
else
    skipped="$skipped appstreamcli (Debian package appstream)"
fi

[ "$failures" -eq 0 ] || exit 1
if [ -n "$skipped" ]; then
    echo "skipped: not installed:$skipped"
    exit 77
fi
echo "install into a fresh prefix: launcher, program, desktop entry, metainfo and icons in order"
