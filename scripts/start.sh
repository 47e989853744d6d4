#!/bin/sh
# Sets up a fresh Debian 12 machine, builds the program and starts it.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKRT_BUILD_TESTS=OFF
cmake --build build/release --target wKRT
exec build/release/app/wKRT
