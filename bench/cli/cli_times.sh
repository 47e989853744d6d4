#!/bin/sh
# Times wkrt-cli as whole processes: generate over a folder with 1000 race clusters, report and
# balance over a folder with 140 000 planets (10 000 race clusters, generated first), each over
# several runs on a fresh copy of its folder, and --help; prints the medians in milliseconds.
#
#   sh bench/cli/cli_times.sh [RUNS]
#
# Uses build/release/cli/wkrt-cli (or $KRT_CLI), building it in Release when it is missing.
set -eu
cd "$(dirname "$0")/../.."
runs="${1:-9}"
cli="${KRT_CLI:-build/release/cli/wkrt-cli}"
if [ ! -x "$cli" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target wkrt-cli -j "${KRT_JOBS:-4}" >/dev/null
  cli=build/release/cli/wkrt-cli
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A game folder with n race clusters on a square grid 60 light years apart, at `scale` pixels
# per light year, with the default counts and radius.
make_game() {
  folder="$1" n="$2" scale="$3"
  mkdir -p "$folder"
  awk -v n="$n" 'BEGIN {
    side = 1; while (side * side < n) side++
    for (i = 0; i < n; i++)
      printf "%.2f %.2f 1\r\n", 30 + 60 * (i % side), 30 + 60 * int(i / side)
    print side * 60 > "/dev/stderr"
  }' >"$folder/!CL.txt" 2>"$work/size"
  printf '[COMMON]\r\nGameSize=%s\r\n[WORK]\r\nPixPerYe=%s\r\n' "$(cat "$work/size")" "$scale" \
    >"$folder/wKRT.ini"
}

now_ns() {
  date +%s%N
}

median() {
  sort -n "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# Runs `wkrt-cli COMMAND` over a fresh copy of FOLDER `runs` times (`wkrt-cli COMMAND` alone
# when FOLDER is empty); prints the median wall time and, where /usr/bin/time is there, the
# median processor time (user and system), which other work on a shared machine disturbs less.
median_ms() {
  command="$1" folder="$2" extra="${3:-}"
  : >"$work/wall"
  : >"$work/cpu"
  i=0
  while [ "$i" -lt "$runs" ]; do
    if [ -n "$folder" ]; then
      rm -rf "$work/run" && cp -r "$folder" "$work/run"
      # The copy's own writing to disk is not the tool's.
      sync
      # shellcheck disable=SC2086 # the extra arguments are words without blanks
      set -- "$command" "$work/run" $extra
    else
      set -- "$command"
    fi
    start=$(now_ns)
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -f "%U %S" -o "$work/one" "${prog:-$cli}" "$@" >/dev/null
      awk '{ printf "%d\n", ($1 + $2) * 1000 }' "$work/one" >>"$work/cpu"
    else
      "${prog:-$cli}" "$@" >/dev/null
    fi
    end=$(now_ns)
    echo $(((end - start) / 1000000)) >>"$work/wall"
    i=$((i + 1))
  done
  if [ -s "$work/cpu" ]; then
    echo "$(median "$work/wall") ms (processor $(median "$work/cpu") ms)"
  else
    echo "$(median "$work/wall") ms"
  fi
}

make_game "$work/races1000" 1000 2
make_game "$work/planets140000" 10000 1
"$cli" generate "$work/planets140000" >/dev/null

echo "wkrt-cli generate, 1000 race clusters: median $(median_ms generate "$work/races1000")" \
  "over $runs runs (target 80 ms)"
planets=$(wc -l <"$work/planets140000/!PL.txt")
echo "wkrt-cli report, $planets planets:" \
  "median $(median_ms report "$work/planets140000") over $runs runs (target 600 ms)"
echo "wkrt-cli balance, $planets planets:" \
  "median $(median_ms balance "$work/planets140000") over $runs runs (target 120 ms)"
# A 4000 x 4000 pixel map with 140 000 planets: 10 000 race clusters of radius 20, 40 light
# years apart, at one pixel per light year.
mkdir -p "$work/render"
awk 'BEGIN { for (i = 0; i < 10000; i++)
  printf "%.2f %.2f 1\r\n", 20 + 40 * (i % 100), 20 + 40 * int(i / 100) }' >"$work/render/!CL.txt"
printf '[COMMON]\r\nGameSize=4000\r\n[CLASTER]\r\nClasterSize=20\r\n[WORK]\r\nPixPerYe=1\r\n' \
  >"$work/render/wKRT.ini"
"$cli" generate "$work/render" >/dev/null
echo "wkrt-cli render --png, 4000 x 4000 pixels, 140 000 planets:" \
  "median $(median_ms render "$work/render" "--png $work/map.png") over $runs runs (target 600 ms)"
echo "wkrt-cli --help: median $(median_ms --help "") over $runs runs (target 5 ms)"
# What the timing itself costs (the clock and /usr/bin/time around a program that does
# nothing): the --help figure less this is the tool's own.
echo "the same timing around /bin/true: median $(prog=/bin/true median_ms --help "")"
