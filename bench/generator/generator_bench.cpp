// Speed of the Generate command: race clusters with the default counts (14 planets each), to
// show that the cost grows linearly with the number of clusters, measured against a minimal
// implementation of the same rules in the same run; and one crowded cluster where nearly every
// placement runs to its 501st attempt.

#include "bench/generator/minimal_generator.h"
#include "bench/paired_runs.h"
#include "bench/race_cluster_grid.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "text/fields.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

krt::LineList RaceClusters(int n) {
    return krt::bench::RaceClusterGrid(n);
}

// The Generate command and the minimal implementation on the same clusters, in paired runs
// (bench/paired_runs.h); the time shown is the command's, "ratio" the median of its time over
// the minimal one's, and "same_bytes" says whether both wrote the same planet lines.
void BM_GenerateRaceClusters(benchmark::State& state) {
    krt::RandomState random;
    const krt::LineList clusters = RaceClusters(static_cast<int>(state.range(0)));
    const std::vector<std::string> clusterLines = clusters.toStrings();
    krt::LineList planets, scratch;
    krt::bench::MinimalGenerator minimal;
    std::string minimalBytes;
    krt::bench::PairedRuns paired;
    for (auto _ : state) {
        const double seconds =
            paired.run([] {},
                       [&] {
                           random.value = 0;
                           int races = krt::GeneratePlanets(random, clusters, krt::GenerateParams{},
                                                            planets, scratch, {});
                           benchmark::DoNotOptimize(races);
                       },
                       [&] {
                           std::uint32_t minimalState = 0;
                           minimalBytes.clear();
                           minimal.run(minimalState, clusterLines, minimalBytes);
                           benchmark::DoNotOptimize(minimalBytes.data());
                       });
        state.SetIterationTime(seconds);
    }
    paired.report(state);
    state.counters["planets"] = planets.count();
    state.counters["us_per_cluster"] =
        state.counters["own_ms"] * 1e3 / static_cast<double>(state.range(0));
    state.counters["same_bytes"] = krt::LinesToBytes(planets) == minimalBytes;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GenerateRaceClusters)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

void BM_CrowdedCluster(benchmark::State& state) {
    krt::RandomState random;
    krt::LineList list;
    int attempts = 0;
    for (auto _ : state) {
        random.value = 0;
        krt::GenerateClusterPlanets(random, "Race001", 1, 100, 100, 25, 1, 0, 0, 0,
                                    static_cast<int>(state.range(0)), 0, 0, list);
        benchmark::DoNotOptimize(list.count());
    }
    // How crowded it is: the number of placements that found no clear spot, counted once.
    random.value = 0;
    krt::PlacementObserver observe = [&](const krt::Spot& s) { attempts += !s.found; };
    krt::GenerateClusterPlanets(random, "Race001", 1, 100, 100, 25, 1, 0, 0, 0,
                                static_cast<int>(state.range(0)), 0, 0, list, &observe);
    state.counters["not_clear"] = attempts;
}
BENCHMARK(BM_CrowdedCluster)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
