#!/bin/sh
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
# Extra arguments are passed to CMake (the sanitizer run uses -DKRT_SANITIZE=ON).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
build="${KRT_BUILD_DIR:-build/test}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
