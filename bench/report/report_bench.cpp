// Speed of the Report command over generated maps of 14 planets per race: the assembly up to
// the file bytes (shuffle, sort, renumber, header, status block, every table), measured against
// a minimal implementation in the same run, and the whole command with the file write.

#include "bench/paired_runs.h"
#include "bench/race_cluster_grid.h"
#include "bench/report/minimal_report.h"
#include "files/report_file.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "report/report_assembly.h"
#include "text/fields.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// The sample grid of race clusters, filled by the Generate command.
krt::LineList GeneratedPlanets(int races) {
    const krt::LineList clusters = krt::bench::RaceClusterGrid(races);
    krt::RandomState random;
    krt::LineList planets, scratch;
    krt::GeneratePlanets(random, clusters, krt::GenerateParams{}, planets, scratch, {});
    return planets;
}

krt::ReportInputs Inputs(int races) {
    krt::GenerateParams p;
    return {"bench game", 60 * races, races, p.hw, p.dw};
}

// The Report command up to its file bytes, as the game model runs it, and the minimal
// implementation on the same planets from the same random state, in paired runs
// (bench/paired_runs.h); the time shown is the command's, "ratio" the median of its time over
// the minimal one's, and "same_bytes" says whether both wrote the same report and planet list.
void BM_AssembleReport(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    const krt::LineList generated = GeneratedPlanets(races);
    const std::vector<std::string> generatedLines = generated.toStrings();
    const krt::ReportInputs in = Inputs(races);
    krt::LineList planets, memo, work;
    krt::RandomState random;
    krt::bench::MinimalReport minimal;
    std::string file, minimalReport, minimalPlanets;
    krt::bench::PairedRuns paired;
    for (auto _ : state) {
        const std::uint32_t start = random.value; // the same draws for both
        const double seconds = paired.run(
            [&] {
                // The planets as the Generate command leaves them for the Report command.
                planets = GeneratedPlanets(races);
                random.value = start;
            },
            [&] {
                bool done = krt::AssembleReport(random, in, planets, memo, work, [] {});
                file = krt::LinesToBytes(memo);
                benchmark::DoNotOptimize(done);
            },
            [&] {
                std::uint32_t minimalState = start;
                minimal.run(minimalState, in.gameName, races, in.mapSize, in.hw, in.dw,
                            generatedLines, minimalPlanets, minimalReport);
                benchmark::DoNotOptimize(minimalReport.data());
            });
        state.SetIterationTime(seconds);
    }
    paired.report(state);
    state.counters["planets"] = generated.count();
    state.counters["report_lines"] = memo.count();
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["same_bytes"] =
        file == minimalReport && krt::LinesToBytes(planets) == minimalPlanets;
}

void BM_ReportCommand(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    const krt::LineList generated = GeneratedPlanets(races);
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

BENCHMARK(BM_AssembleReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReportCommand)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
