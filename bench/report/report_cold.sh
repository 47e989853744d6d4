#!/bin/sh
# The Report command's first run in a fresh process against the minimal implementation's:
# bench/report_cold runs one Report of a generated map (10 000 race clusters, 140 000 planets,
# by default) and exits; the two sides are started in turn, RUNS times each, and the medians
# of both and of the pairs' ratios are printed, with whether both wrote the same report.
#
#   sh bench/report/report_cold.sh [RUNS] [RACES]
#
# Uses build/release/bench/report_cold (or $KRT_REPORT_COLD), building it in Release when it is
# missing.
set -eu
cd "$(dirname "$0")/../.."
runs="${1:-15}"
races="${2:-10000}"
program="${KRT_REPORT_COLD:-build/release/bench/report_cold}"
if [ ! -x "$program" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target report_cold -j "${KRT_JOBS:-4}" >/dev/null
  program=build/release/bench/report_cold
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
: >"$work/pairs"
i=0
while [ "$i" -lt "$runs" ]; do
  # Alternating which side goes first, so that a drift of the machine falls on both.
  if [ $((i % 2)) -eq 0 ]; then
    own=$("$program" own "$races")
    minimal=$("$program" minimal "$races")
  else
    minimal=$("$program" minimal "$races")
    own=$("$program" own "$races")
  fi
  echo "$own $minimal" >>"$work/pairs"
  i=$((i + 1))
done

awk -v races="$races" '
  function median(a, n,    i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { own[NR] = $1; minimal[NR] = $3; ratio[NR] = $1 / $3; same = same && $2 == $4 }
  BEGIN { same = 1 }
  END {
    printf "Report of %d race clusters, first run in a fresh process, %d runs a side:\n", races, NR
    printf "  own median %.1f ms, minimal median %.1f ms, ratio (median of pairs) %.2f (target 1.5)\n",
      median(own, NR), median(minimal, NR), median(ratio, NR)
    printf "  same bytes: %s\n", same ? "yes" : "NO"
  }' "$work/pairs"
