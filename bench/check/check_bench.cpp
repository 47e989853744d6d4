// Speed of the map check and the fairness table over generated maps of 14 planets per race:
// reading both lists, the findings, and the table, as the window runs them after a command.

#include "bench/race_cluster_grid.h"
#include "check/fairness.h"
#include "check/map_check.h"
#include "generator/cluster_generator.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CheckAndFairness(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    const krt::LineList clusters = krt::bench::RaceClusterGrid(races);
    krt::RandomState random;
    krt::LineList planets, scratch;
    krt::GeneratePlanets(random, clusters, krt::GenerateParams{}, planets, scratch, {});
    krt::CheckParams params;
    int side = 1;
    while (side * side < races)
        ++side;
    params.mapSize = 60 * side;
    params.radius = 25;
    params.races = races;
    std::size_t findings = 0;
    for (auto _ : state) {
        const krt::MapReading map = krt::ReadMap(clusters, planets, params);
        const std::vector<krt::Finding> found = krt::CheckMap(map);
        const krt::FairnessTable table = krt::BuildFairnessTable(map);
        findings = found.size();
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.counters["planets"] = planets.count();
    state.counters["findings"] = static_cast<double>(findings);
}

BENCHMARK(BM_CheckAndFairness)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
