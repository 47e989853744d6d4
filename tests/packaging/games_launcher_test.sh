#!/bin/sh
# The launcher with the real program (the test build of its start that prints a refusal instead
# of showing the box), offscreen: while a game runs, the launcher names it and starts nothing;
# two launchers at once, for the same folder and for two, leave exactly one copy running and
# the other refused with a message.
#   games_launcher_test.sh CMAKE BUILD_DIR PROGRAM_DIR
set -eu
cmake=$1 build=$2 programs=$3
tmp=$(mktemp -d)
pids=""
cleanup() {
    for p in $pids; do kill -9 "$p" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
. "$(dirname "$0")/test_lib.sh"

install_program "$tmp/inst"
installed=$tmp/inst/$programs/wKRT
cp "$build/tests/app/wkrt_start_probe" "$installed"
mkdir -m 700 "$tmp/run"
mkdir "$tmp/home"
games=$tmp/home/.local/share/wkrt/games

# launch NAME FOLDER: the launcher in the background; its pid in $last, its output in NAME.*
launch() {
    env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen \
        "$tmp/inst/bin/wkrt" "$2" </dev/null >"$tmp/$1.out" 2>"$tmp/$1.err" &
    last=$!
    pids="$pids $last"
}
running() {
    env -i XDG_RUNTIME_DIR="$tmp/run" "$installed" --running-game 2>/dev/null
}
wait_running() {
    i=0
    while [ "$i" -lt 150 ]; do
        if now=$(running); then
            printf '%s\n' "$now"
            return 0
        fi
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
alive() { kill -0 "$1" 2>/dev/null && [ "$(ps -o stat= -p "$1" | cut -c1)" != Z ]; }

# ---- one game runs: the launcher names it ----------------------------------------------------
launch a "$games/a"
first=$last
game=$(wait_running) || fail "the first game did not start: $(cat "$tmp/a.err")"
[ "$game" = "$games/a/" ] || fail "the running game is '$game', not $games/a/"
status=0
env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" "$tmp/inst/bin/wkrt" "$games/b" \
    </dev/null >"$tmp/b.out" 2>"$tmp/b.err" || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$tmp/b.err")" = "wkrt: wKRT уже работает с партией $games/a/" ] ||
    fail "a second game: status $status, stderr '$(cat "$tmp/b.err")'"
[ ! -e "$games/b" ] || fail "a second game: its folder was made"
alive "$first" || fail "the first game ended"
kill -9 "$first"
wait "$first" 2>/dev/null || true

# ---- two launchers at once ---------------------------------------------------------------------
for pair in "c d" "e e"; do
    set -- $pair
    while running >/dev/null; do sleep 0.1; done
    launch "one" "$games/$1"
    one=$last
    launch "two" "$games/$2"
    two=$last
    wait_running >/dev/null || fail "two at once ($pair): none runs"
    sleep 2
    count=0
    survivor=""
    for p in $one $two; do
        if alive "$p"; then count=$((count + 1)); survivor=$p; fi
    done
    [ "$count" -eq 1 ] || fail "two at once ($pair): $count copies run"
    refused=$( { cat "$tmp/one.out" "$tmp/one.err" "$tmp/two.out" "$tmp/two.err"; } |
        grep -c -e 'уже работает с партией' -e '- уже работает') || true
    [ "$refused" -eq 1 ] || fail "two at once ($pair): the refused one said nothing: $(cat "$tmp"/one.* "$tmp"/two.*)"
    [ -n "$survivor" ] && kill -9 "$survivor"
    wait "$one" "$two" 2>/dev/null || true
done

[ "$failures" -eq 0 ] || exit 1
echo "games launcher: the running game named, two launchers at once leave one copy"
