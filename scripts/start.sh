#!/bin/sh
# Sets up a fresh Debian 12 machine, builds the program, and starts it from the user's own
# program folder (~/.local/share/wkrt/, as the installed package does): the game files live
# there, outside the source tree, so a rebuild or a deleted build folder leaves them alone.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKRT_BUILD_TESTS=OFF
cmake --build build/release --target programs
# The launcher and the program, staged in the build folder; the launcher copies the program
# into the user's folder whenever the build has changed it.
cmake --install build/release --prefix build/release/install --component program >/dev/null
launcher=build/release/install/bin/wkrt
folder=$("$launcher" --folder)
echo "wKRT runs from $folder"
echo "Its game files are there: !CL.txt, !PL.txt, wKRT.ini and the <game>.rep reports."
exec "$launcher"
