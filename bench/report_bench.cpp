// Speed of the Report command over generated maps of 14 planets per race: the assembly alone
// (shuffle, sort, renumber, header, status block, every table), and the whole command with
// the file write.

#include "app/report_file.h"
#include "bench/race_cluster_grid.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "report/report_assembly.h"
#include "text/fields.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The sample grid of race clusters, filled by the Generate command.
krt::LineList GeneratedPlanets(int races) {
    const krt::LineList clusters = krt::bench::RaceClusterGrid(races);
    krt::RandomState random;
    krt::LineList planets, scratch;
    krt::GeneratePlanets(random, clusters, krt::GenerateParams{}, planets, scratch, {});
    return planets;
}

// The map size grows with the races, so 1000 races give a size of 60000. The planet counts are the
// GenerateParams defaults, the same ones GeneratedPlanets fills the map with, and the two must
// stay in step.
krt::ReportInputs Inputs(int races) {
    krt::GenerateParams p;
    return {"bench game", 60 * races, races, p.hw, p.dw};
}

void BM_AssembleReport(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    const krt::LineList generated = GeneratedPlanets(races);
    krt::LineList planets, memo, work;
    krt::RandomState random;
    for (auto _ : state) {
        // The assembly renumbers the planets in place, so each iteration starts again from the
        // generated list. The copy is made with the clock stopped, or its cost would count as
        // assembly time.
        state.PauseTiming();
        planets = generated;
        state.ResumeTiming();
        bool done = krt::AssembleReport(random, Inputs(races), planets, memo, work, [] {});
        // Uses the result so that the compiler cannot drop it.
        benchmark::DoNotOptimize(done);
    }
    state.counters["planets"] = generated.count();
    // Read after the loop, so this counts the lines of the last iteration's report.
    state.counters["report_lines"] = memo.count();
}

void BM_ReportCommand(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    const krt::LineList generated = GeneratedPlanets(races);
    // Deletes the folder and the written reports when the function returns, so it must outlive the
    // loop.
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    krt::LineList planets, memo, work;
    krt::RandomState random;
    for (auto _ : state) {
        state.PauseTiming();
        planets = generated;
        state.ResumeTiming();
        krt::AssembleReport(random, Inputs(races), planets, memo, work, [] {});
        krt::ReportSave save = krt::SaveReportFile(folder, Inputs(races).gameName, memo);
        if (save.error)
            state.SkipWithError("report file not written");
    }
    state.counters["planets"] = generated.count();
}

// At 14 planets per race the two sizes are 14000 and 140000 planets.
BENCHMARK(BM_AssembleReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportCommand)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
