#!/bin/sh
# The manual pages as written in packaging/man: wkrt-cli(1)'s synopsis is the synopsis of
# wkrt-cli --help, form for form, and man finds nothing to warn about in either page (that
# part needs man, from the Debian package man-db; without it the test ends as skipped, 77,
# once the rest has passed).
#   manual_test.sh WKRT_CLI MAN_FOLDER
set -eu
cli=$1 pages=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/test_lib.sh"

# The usage lines of --help, up to the first empty line, without "Usage:" and the indent.
"$cli" --help >"$tmp/help" || fail "wkrt-cli --help ended with status $?"
sed -n '/^$/q; s/^Usage: *//; s/^ *//; p' "$tmp/help" >"$tmp/help-forms"
# The page's SYNOPSIS, from .SH SYNOPSIS to the next section, as plain text: no requests, no
# font changes, "\-" a hyphen.
sed -n '/^\.SH SYNOPSIS/,/^\.SH/{/^\./d; p}' "$pages/wkrt-cli.1" |
    sed 's/\\f[BIRP]//g; s/\\-/-/g' >"$tmp/page-forms"
[ -s "$tmp/help-forms" ] || fail "no usage lines in wkrt-cli --help"
if ! diff -u "$tmp/help-forms" "$tmp/page-forms"; then
    fail "wkrt-cli(1)'s synopsis is not --help's (- --help, + the page)"
fi

skipped=""
if command -v man >/dev/null 2>&1; then
    for page in wkrt.1 wkrt-cli.1; do
        LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$pages/$page" \
            >/dev/null 2>"$tmp/warnings" || fail "man could not format $page"
        if [ -s "$tmp/warnings" ]; then
            cat "$tmp/warnings"
            fail "man warns about $page"
        fi
    done
else
    skipped="man (Debian package man-db)"
fi

[ "$failures" -eq 0 ] || exit 1
if [ -n "$skipped" ]; then
    echo "skipped: not installed: $skipped"
    exit 77
fi
echo "manual pages: wkrt-cli(1)'s synopsis is --help's; man finds nothing to warn about"
