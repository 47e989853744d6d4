// Speed of the Generate command: race clusters with the default counts (14 planets each), to
// show that the cost grows linearly with the number of clusters, and one crowded cluster where
// nearly every placement runs to its 501st attempt.

#include "bench/race_cluster_grid.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "text/fields.h"

#include <benchmark/benchmark.h>

namespace {

krt::LineList RaceClusters(int n) {
    return krt::bench::RaceClusterGrid(n);
}

void BM_GenerateRaceClusters(benchmark::State& state) {
    krt::RandomState random;
    const krt::LineList clusters = RaceClusters(static_cast<int>(state.range(0)));
    krt::LineList planets, scratch;
    for (auto _ : state) {
        random.value = 0;
        int races =
            krt::GeneratePlanets(random, clusters, krt::GenerateParams{}, planets, scratch, {});
        benchmark::DoNotOptimize(races);
    }
    state.counters["planets"] = planets.count();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GenerateRaceClusters)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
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
