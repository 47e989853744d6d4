// Speed and quality of the race layout. Speed: 1000 and 10000 race clusters by each shape on
// maps where they fit with room to spare, and the preview's case, 1000 races with empty
// clusters beside clusters already placed. Quality (one pass each): the worst ratio smallest /
// largest nearest-rival distance over every count from 2 to 100, for the spread on both
// distances and for uniform random centres, and the spread's smallest distance against the
// exact lattice's.

#include "layout/layout_detail.h"
#include "layout/race_layout.h"
#include "map/records.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using krt::LayoutOptions;
using krt::LayoutResult;
using krt::LayoutShape;
using krt::MapDistance;

// The side of a map on which `races` clusters of radius 25 stand about 60 light years apart.
std::int64_t RoomyMap(std::int64_t races) {
    return static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(races)) * 60));
}

void Report(benchmark::State& state, const LayoutResult& r) {
    if (!r.ok) {
        state.SkipWithError("the layout failed");
        return;
    }
    state.counters["ratio"] = r.rivalRatio ? *r.rivalRatio : 0;
    state.counters["smallest"] = r.smallestRival ? *r.smallestRival : 0;
}

void BM_Layout(benchmark::State& state, LayoutShape shape) {
    const std::int64_t races = state.range(0);
    LayoutOptions o;
    o.races = races;
    o.shape = shape;
    const std::int64_t size = RoomyMap(races);
    LayoutResult r;
    for (auto _ : state) {
        r = krt::LayOutRaces(size, 25, {}, o);
        benchmark::DoNotOptimize(r.lines.count());
    }
    Report(state, r);
}
BENCHMARK_CAPTURE(BM_Layout, Spread, LayoutShape::Spread)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Layout, Lattice, LayoutShape::Lattice)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_Ring(benchmark::State& state) {
    LayoutOptions o;
    o.races = state.range(0);
    o.shape = LayoutShape::Ring;
    o.distance = MapDistance::Straight;
    LayoutResult r;
    for (auto _ : state) {
        r = krt::LayOutRaces(20000, 25, {}, o);
        benchmark::DoNotOptimize(r.lines.count());
    }
    Report(state, r);
}
BENCHMARK(BM_Ring)->Arg(1000)->Unit(benchmark::kMillisecond);

// The preview: 1000 races and 100 empty clusters beside 200 clusters already placed.
void BM_Preview(benchmark::State& state) {
    krt::LineList existing;
    for (int i = 0; i < 200; ++i)
        existing.add(krt::BuildClusterLine(30 + (i % 20) * 60.0, 30 + (i / 20) * 60.0, i % 3 != 0));
    LayoutOptions o;
    o.races = 1000;
    o.empties = 100;
    LayoutResult r;
    for (auto _ : state) {
        r = krt::LayOutRaces(2200, 25, existing, o);
        benchmark::DoNotOptimize(r.lines.count());
    }
    Report(state, r);
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond);

// The worst ratio over the counts 2 to 100 on a map of 1000 with radius 20, and the smallest
// spread distance against the exact lattice's (1: as wide).
void BM_Quality(benchmark::State& state, MapDistance distance) {
    double worstSpread = 1, worstRandom = 1, meanSpread = 0, meanRandom = 0, worstVsLattice = 10;
    for (auto _ : state) {
        for (std::int64_t n = 2; n <= 100; ++n) {
            LayoutOptions o;
            o.races = n;
            o.distance = distance;
            const LayoutResult spread = krt::LayOutRaces(1000, 20, {}, o);
            o.shape = LayoutShape::Lattice;
            const LayoutResult lattice = krt::LayOutRaces(1000, 20, {}, o);
            if (!spread.ok || !lattice.ok) {
                state.SkipWithError("a layout failed");
                return;
            }
            worstSpread = std::min(worstSpread, *spread.rivalRatio);
            meanSpread += *spread.rivalRatio / 99;
            if (lattice.lattice->places == n && lattice.lattice->even)
                worstVsLattice =
                    std::min(worstVsLattice, *spread.smallestRival / *lattice.smallestRival);

            krt::layout::SplitMix64 random(static_cast<std::uint64_t>(n));
            std::vector<std::pair<double, double>> c;
            for (std::int64_t i = 0; i < n; ++i)
                c.push_back({20 + 960 * random.fraction(), 20 + 960 * random.fraction()});
            double lo = 1e300, hi = 0;
            for (const auto& a : c) {
                double nearest = 1e300;
                for (const auto& b : c)
                    if (&a != &b)
                        nearest =
                            std::min(nearest, krt::MapDistanceBetween(distance, 1000, a.first,
                                                                      a.second, b.first, b.second));
                lo = std::min(lo, nearest);
                hi = std::max(hi, nearest);
            }
            worstRandom = std::min(worstRandom, lo / hi);
            meanRandom += lo / hi / 99;
        }
    }
    state.counters["spread_worst"] = worstSpread;
    state.counters["spread_mean"] = meanSpread;
    state.counters["random_worst"] = worstRandom;
    state.counters["random_mean"] = meanRandom;
    state.counters["spread_vs_lattice"] = worstVsLattice;
}
BENCHMARK_CAPTURE(BM_Quality, WrapAround, MapDistance::WrapAround)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, Straight, MapDistance::Straight)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
