#!/bin/sh
# The launcher, installed into a fresh prefix with a stand-in for the program: it copies the
# program into the user's own folder and starts it from there, keeps the game files beside it
# across updates, and when it cannot set that folder up it says why on stderr and in a box and
# starts nothing. A game folder of its own gets the program file placed into it (a hard link
# to the user's copy), refreshed with it; bad game folders are refused the same way.
#   launcher_test.sh CMAKE BUILD_DIR PROGRAM_DIR
set -eu
cmake=$1 build=$2 programs=$3
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
# Open to everyone: the read-only case runs as an unprivileged user when the test runs as root.
chmod 755 "$tmp"
. "$(dirname "$0")/test_lib.sh"

install_program "$tmp/inst"
launcher=$tmp/inst/bin/wkrt
installed=$tmp/inst/$programs/wKRT

# The stand-in for the program notes the path it was started as, and answers the launcher's
# question which game runs from the note "running"; the stand-in for zenity notes the box it
# was asked to show, one argument a line.
mkdir -m 777 "$tmp/notes"
cat >"$installed" <<'EOF'
#!/bin/sh
if [ "${1:-}" = --running-game ]; then
    [ -f "$KRT_NOTES/running" ] || exit 1
    cat "$KRT_NOTES/running"
    exit 0
fi
printf '%s\n' "$0" >>"$KRT_NOTES/started"
EOF
mkdir "$tmp/fakebin"
cat >"$tmp/fakebin/zenity" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$KRT_NOTES/box"
EOF
chmod 755 "$installed" "$tmp/fakebin/zenity"

# start NAME [VAR=value ...]: runs the launcher in a clean environment with the given
# variables; its status, stdout and stderr are left in $status, $tmp/out and $tmp/err.
# RUN_AS, when set, is a command put in front (to drop root's rights); SEARCH, when set, is the
# launcher's PATH.
start() {
    name=$1
    shift
    rm -f "$tmp/notes/started" "$tmp/notes/box"
    status=0
    ${RUN_AS:-} env -i PATH="${SEARCH:-$tmp/fakebin:/usr/bin:/bin}" KRT_NOTES="$tmp/notes" "$@" \
        "${LAUNCHER:-$launcher}" ${ARGS:-} </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
}
started_as() {
    [ -f "$tmp/notes/started" ] && [ "$(cat "$tmp/notes/started")" = "$1" ]
}

# ---- the first start, a second one, an update -------------------------------------------------
home=$tmp/home
mkdir "$home"
folder=$home/.local/share/wkrt
start "first start" HOME="$home"
[ "$status" -eq 0 ] || fail "first start: status $status: $(cat "$tmp/err")"
started_as "$folder/wKRT" || fail "first start: the program did not start as $folder/wKRT"
cmp -s "$installed" "$folder/wKRT" || fail "first start: $folder/wKRT is not the installed program"

printf 'game\r\n' >"$folder/!CL.txt"
start "second start" HOME="$home"
started_as "$folder/wKRT" || fail "second start: the program did not start from its folder"

printf '# updated\n' >>"$installed"
start "update" HOME="$home"
started_as "$folder/wKRT" || fail "update: the program did not start from its folder"
cmp -s "$installed" "$folder/wKRT" || fail "update: the copy was not replaced by the new program"
[ "$(cat "$folder/!CL.txt")" = "$(printf 'game\r')" ] || fail "update: the game file changed"
leftovers=$(find "$folder" -name '.wKRT.new.*')
[ -z "$leftovers" ] || fail "update: left $leftovers behind"

# Through a symbolic link, as a link to the launcher put on the PATH would be.
mkdir "$tmp/usrbin"
ln -s "$launcher" "$tmp/usrbin/wkrt"
LAUNCHER=$tmp/usrbin/wkrt start "through a link" HOME="$home"
started_as "$folder/wKRT" || fail "through a link: the program did not start: $(cat "$tmp/err")"

# ---- which folder: XDG_DATA_HOME when it is an absolute path, else HOME's .local/share ----------
while IFS='|' read -r xdg expected; do
    ARGS=--folder start "--folder" HOME="$home" ${xdg:+XDG_DATA_HOME="$xdg"}
    [ "$status" -eq 0 ] && [ "$(cat "$tmp/out")" = "$expected" ] ||
        fail "XDG_DATA_HOME='$xdg': the folder is '$(cat "$tmp/out")', not '$expected'"
    [ ! -f "$tmp/notes/started" ] || fail "--folder started the program"
done <<EOF
|$home/.local/share/wkrt/
$tmp/data|$tmp/data/wkrt/
$tmp/data/|$tmp/data/wkrt/
relative/data|$home/.local/share/wkrt/
EOF
start "XDG_DATA_HOME" HOME="$home" XDG_DATA_HOME="$tmp/data"
started_as "$tmp/data/wkrt/wKRT" || fail "XDG_DATA_HOME: the program did not start from $tmp/data/wkrt/"

# ---- a folder that cannot be set up: why, on stderr and in the box; nothing started -----------
# expect_refusal CASE MESSAGE_START: the launcher failed with a message starting so, showed it
# in a box titled with the application title, and started nothing.
expect_refusal() {
    message=$(sed -n 's/^wkrt: //p' "$tmp/err")
    [ "$status" -ne 0 ] || fail "$1: status 0"
    case $message in
    "$2"*) ;;
    *) fail "$1: stderr is '$(cat "$tmp/err")', expected 'wkrt: $2...'" ;;
    esac
    case $message in
    *"wKRT was not started.") ;;
    *) fail "$1: the message does not say that nothing was started: $message" ;;
    esac
    if [ -f "$tmp/notes/box" ]; then
        grep -qxF -- "--title=V+. RorIzi" "$tmp/notes/box" || fail "$1: the box has another title"
        grep -qxF -- "--text=$message" "$tmp/notes/box" || fail "$1: the box says something else"
        # A width to wrap the text in, so that a long message is not one clipped line.
        grep -qx -- "--width=[0-9]*" "$tmp/notes/box" || fail "$1: the box has no width to wrap in"
    else
        fail "$1: no box"
    fi
    [ ! -f "$tmp/notes/started" ] || fail "$1: the program was started"
}

blocked=$tmp/blocked
mkdir -p "$blocked"
touch "$blocked/.local"
start "a file in the way" HOME="$blocked" DISPLAY=:0
expect_refusal "a file in the way" \
    "Cannot create the folder $blocked/.local/share/wkrt/ for the program and its game files (mkdir: "

start "no HOME" DISPLAY=:0
expect_refusal "no HOME" "Neither XDG_DATA_HOME nor HOME names a folder"

odd=$tmp/odd
mkdir -p "$odd/.local/share/wkrt/wKRT"
start "a folder where the program goes" HOME="$odd" WAYLAND_DISPLAY=wayland-0
expect_refusal "a folder where the program goes" \
    "Cannot copy the program into $odd/.local/share/wkrt/ ("

# Read-only: root may write anywhere, so as root the case runs as the user nobody.
readonly_home=$tmp/readonly
mkdir -p "$readonly_home/.local/share/wkrt"
chmod 555 "$readonly_home/.local/share/wkrt"
run_as=""
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null 2>&1; then
        run_as="setpriv --reuid=65534 --regid=65534 --clear-groups"
    else
        run_as=none
    fi
fi
if [ "$run_as" = none ]; then
    echo "note: the read-only case needs setpriv (util-linux) when run as root; not run"
else
    RUN_AS=$run_as start "read-only folder" HOME="$readonly_home" DISPLAY=:0
    expect_refusal "read-only folder" \
        "The folder $readonly_home/.local/share/wkrt/ for the program and its game files is read-only."
fi

mv "$installed" "$installed.away"
start "no installed program" HOME="$home" DISPLAY=:0
expect_refusal "no installed program" "The installed program "
mv "$installed.away" "$installed"

# With xmessage alone, which wraps nothing, the text comes folded at the blanks into lines of at
# most 72 characters, nothing of it lost.
mkdir "$tmp/xbin"
for tool in readlink mkdir cmp cp chmod mv rm fold; do
    ln -s "$(command -v "$tool")" "$tmp/xbin/$tool"
done
cat >"$tmp/xbin/xmessage" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$KRT_NOTES/box"
EOF
chmod 755 "$tmp/xbin/xmessage"
SEARCH=$tmp/xbin start "xmessage" HOME="$blocked" DISPLAY=:0
message=$(sed -n 's/^wkrt: //p' "$tmp/err")
if [ -f "$tmp/notes/box" ] &&
    [ "$(sed -n 1,3p "$tmp/notes/box")" = "$(printf -- '-center\n-title\nV+. RorIzi')" ]; then
    tail -n +4 "$tmp/notes/box" >"$tmp/lines"
    [ "$(wc -l <"$tmp/lines")" -ge 2 ] || fail "xmessage: the text is not folded: $(cat "$tmp/lines")"
    [ -z "$(awk 'length > 72' "$tmp/lines")" ] || fail "xmessage: a line is longer than 72"
    [ "$(tr -d '\n' <"$tmp/lines")" = "$message" ] || fail "xmessage: the box says something else"
else
    fail "xmessage: no box, or another title"
fi

# Without a desktop there is no box: stderr alone.
start "no desktop" HOME="$blocked"
[ "$status" -ne 0 ] && grep -q '^wkrt: Cannot create the folder' "$tmp/err" ||
    fail "no desktop: no message on stderr"
[ ! -f "$tmp/notes/box" ] || fail "no desktop: a box was asked for"

# ---- a game folder of its own ----------------------------------------------------------------
same_file() { [ "$1" -ef "$2" ]; }
mode_of() { stat -c %a "$1"; }
games=$folder/games
game=$games/norvik3
ARGS=$game start "a new game" HOME="$home"
[ "$status" -eq 0 ] || fail "a new game: status $status: $(cat "$tmp/err")"
started_as "$game/wKRT" || fail "a new game: the program did not start as $game/wKRT"
same_file "$game/wKRT" "$folder/wKRT" || fail "a new game: $game/wKRT is not a hard link to $folder/wKRT"
[ "$(mode_of "$games")" = 700 ] && [ "$(mode_of "$game")" = 700 ] ||
    fail "a new game: the folders made are not of mode 0700"
[ "$(cat "$folder/!CL.txt")" = "$(printf 'game\r')" ] || fail "a new game: the old folder's game changed"

printf 'norvik3\r\n' >"$game/!CL.txt"
printf '# updated again\n' >>"$installed"
ARGS=$game start "a game after an update" HOME="$home"
started_as "$game/wKRT" || fail "a game after an update: not started: $(cat "$tmp/err")"
cmp -s "$installed" "$game/wKRT" || fail "a game after an update: its program file was not refreshed"
[ "$(cat "$game/!CL.txt")" = "$(printf 'norvik3\r')" ] || fail "a game after an update: its file changed"
leftovers=$(find "$folder" -name '.wKRT.new.*')
[ -z "$leftovers" ] || fail "a game after an update: left $leftovers behind"

outside=$tmp/elsewhere/campaign
ARGS=$outside start "a game elsewhere" HOME="$home"
started_as "$outside/wKRT" || fail "a game elsewhere: not started: $(cat "$tmp/err")"
( cd "$tmp" && ARGS=elsewhere/campaign/ start "a relative folder" HOME="$home" &&
    started_as "$outside/wKRT" ) || fail "a relative folder: not started from $outside/"
ARGS=--folder\ $outside/ start "--folder FOLDER" HOME="$home"
[ "$(cat "$tmp/out")" = "$outside/" ] || fail "--folder FOLDER printed '$(cat "$tmp/out")'"
[ ! -f "$tmp/notes/started" ] || fail "--folder FOLDER started the program"

# The list is wkrt-cli's: the games folder's games and the program folder's own (a folder
# elsewhere joins it once the program has run there, which the stand-in does not record).
ARGS=--list start "--list" HOME="$home"
[ "$status" -eq 0 ] || fail "--list: status $status: $(cat "$tmp/err")"
grep -q " $game/\$" "$tmp/out" && grep -q " $folder/\$" "$tmp/out" ||
    fail "--list does not list both games: $(cat "$tmp/out")"

# Two launchers at once, for the same folder and for two: both start, one program file each.
for pair in "$games/twin $games/twin" "$games/left $games/right"; do
    set -- $pair
    rm -f "$tmp/notes/started"
    env -i PATH="/usr/bin:/bin" KRT_NOTES="$tmp/notes" HOME="$home" "$launcher" "$1" </dev/null >/dev/null 2>"$tmp/err1" &
    first=$!
    env -i PATH="/usr/bin:/bin" KRT_NOTES="$tmp/notes" HOME="$home" "$launcher" "$2" </dev/null >/dev/null 2>"$tmp/err2" &
    second=$!
    wait "$first" && wait "$second" || fail "two at once ($pair): $(cat "$tmp/err1" "$tmp/err2")"
    [ "$(wc -l <"$tmp/notes/started")" -eq 2 ] || fail "two at once ($pair): not both started"
    for g in "$1" "$2"; do
        same_file "$g/wKRT" "$folder/wKRT" || fail "two at once ($pair): $g/wKRT is not the program"
    done
    leftovers=$(find "$games" -name '.wKRT.new.*')
    [ -z "$leftovers" ] || fail "two at once ($pair): left $leftovers behind"
done

# A copy runs: the launcher names its game and starts nothing.
printf '%s/\n' "$game" >"$tmp/notes/running"
ARGS=$games/another start "while a game runs" HOME="$home" DISPLAY=:0
[ "$status" -ne 0 ] && [ "$(cat "$tmp/err")" = "wkrt: wKRT уже работает с партией $game/" ] ||
    fail "while a game runs: status $status, stderr '$(cat "$tmp/err")'"
grep -qxF -- "--text=wKRT уже работает с партией $game/" "$tmp/notes/box" || fail "while a game runs: no box"
[ ! -f "$tmp/notes/started" ] && [ ! -e "$games/another" ] || fail "while a game runs: something was started or made"
rm "$tmp/notes/running"

# Bad game folders: why, and nothing started, nothing written.
mkdir -p "$tmp/documents" "$tmp/realgame" "$games/clash/wKRT"
printf 'thesis' >"$tmp/documents/thesis.odt"
ln -s "$tmp/realgame" "$games/linked"
ARGS=$tmp/documents start "a folder of another program" HOME="$home" DISPLAY=:0
expect_refusal "a folder of another program" "The folder $tmp/documents/ holds files of another program"
[ "$(ls "$tmp/documents")" = thesis.odt ] || fail "a folder of another program: a file was written there"
ARGS=$games/linked start "a link out of the games folder" HOME="$home" DISPLAY=:0
expect_refusal "a link out of the games folder" "The game folder $games/linked/ is a symbolic link to $tmp/realgame/"
[ -z "$(ls -A "$tmp/realgame")" ] || fail "a link out of the games folder: a file was written there"
ARGS=$games/clash start "a folder where the game's program goes" HOME="$home" DISPLAY=:0
expect_refusal "a folder where the game's program goes" "Cannot place the program into $games/clash/: "
ARGS=$games start "the games folder itself" HOME="$home" DISPLAY=:0
expect_refusal "the games folder itself" "The folder $games/ holds files of another program"
ARGS=--bogus start "an unknown option" HOME="$home"
[ "$status" -eq 2 ] && [ ! -f "$tmp/notes/started" ] || fail "an unknown option: status $status"
if [ "$run_as" != none ]; then
    mkdir -m 777 "$tmp/nobody"
    mkdir "$tmp/readonly-game"
    printf 'kept\r\n' >"$tmp/readonly-game/!CL.txt"
    chmod 555 "$tmp/readonly-game"
    RUN_AS=$run_as ARGS=$tmp/readonly-game start "a read-only game folder" HOME="$tmp/nobody" DISPLAY=:0
    expect_refusal "a read-only game folder" "The game folder $tmp/readonly-game/ is read-only."
fi

[ "$failures" -eq 0 ] || exit 1
echo "launcher: first start, update, link, folder choice, game folders and every refusal as expected"
