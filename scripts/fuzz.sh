#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time over a copy of its seed
# corpus. Fails on the first crash, sanitizer report or broken property.
#   KRT_FUZZ_BUILD_DIR  build folder (default build/fuzz)
#   KRT_FUZZ_SECONDS    time per target in seconds (default 60)
set -eu
cd "$(dirname "$0")/.."
build="${KRT_FUZZ_BUILD_DIR:-build/fuzz}"
seconds="${KRT_FUZZ_SECONDS:-60}"
targets="fields records list_file ini report check layout"

# Longest input per target: a map line is about 100 bytes, and the field checks cost the
# square of the length, so longer inputs would only slow the line targets down.
max_len() {
  case "$1" in
    fields) echo 1024 ;;
    records) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh needs clang and libFuzzer (Debian: clang libclang-rt-14-dev)" >&2
  exit 1
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKRT_FUZZ=ON -DKRT_BUILD_APP=OFF -DKRT_BUILD_TESTS=OFF -DKRT_BUILD_BENCH=OFF
for t in $targets; do
  cmake --build "$build" --target "fuzz_$t"
done

# The run works on a copy: new inputs libFuzzer finds never land in the committed corpus.
work="$build/corpus-run"
for t in $targets; do
  rm -rf "$work/$t" "$work/$t-artifacts"
  mkdir -p "$work/$t" "$work/$t-artifacts"
  cp fuzz/corpus/"$t"/* "$work/$t"/
  echo "== fuzz_$t for ${seconds}s"
  # libFuzzer's progress lines go to a log; the tail is shown, all of it when a run fails.
  log="$work/$t.log"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$t")" -print_final_stats=1 -artifact_prefix="$work/$t-artifacts/" \
    "$work/$t" >"$log" 2>&1; then
    cat "$log"
    echo "== fuzz_$t found a failure; its input is in $work/$t-artifacts/" >&2
    exit 1
  fi
  tail -n 12 "$log"
done
echo "== every fuzz target ran ${seconds}s without a finding"
