#!/bin/sh
# The real program, installed into a fresh prefix and started through its launcher the way the
# start script does, with WKRT_QUIT_AFTER_START=1: the window starts, closes (saving the empty
# game) and the run ends with status 0, leaving the program and its files in the user's folder.
#   start_test.sh CMAKE BUILD_DIR
set -eu
cmake=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/test_lib.sh"
install_program "$tmp/inst"
# A runtime folder of its own, so that no other copy running on the machine holds the marker.
mkdir -m 700 "$tmp/run"
status=0
XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen WKRT_QUIT_AFTER_START=1 \
    timeout 120 "$tmp/inst/bin/wkrt" >"$tmp/run.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$tmp/run.log"
    echo "FAIL: the launcher ended with status $status"
    exit 1
fi
for f in wKRT '!CL.txt' '!PL.txt' wKRT.ini; do
    [ -f "$tmp/data/wkrt/$f" ] || { echo "FAIL: $f is not in the user's folder"; exit 1; }
done
echo "ok: the program started and closed through the launcher"
