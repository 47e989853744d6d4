// Speed of the Report command over generated maps of 14 planets per race: the assembly up to
// the file bytes (shuffle, sort, renumber, header, status block, every table), measured against
// a minimal implementation in the same run, and the whole command with the file write.

#include "bench/report/minimal_report.h"
#include "bench/race_cluster_grid.h"
#include "files/report_file.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "report/report_assembly.h"
#include "text/fields.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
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

// The Report command up to its file bytes, as the game model runs it, each run followed by
// one of the minimal implementation on the same planets; the time shown is the command's,
// "ratio" is its total over the minimal one's.
void BM_AssembleReport(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int races = static_cast<int>(state.range(0));
    const krt::LineList generated = GeneratedPlanets(races);
    krt::LineList planets, memo, work;
    krt::RandomState random;
    krt::bench::MinimalReport minimal;
    std::vector<std::string> minimalLines;
    std::string minimalBytes;
    double own = 0, reference = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The planets as the Generate command leaves them for the Report command in the window.
        planets = GeneratedPlanets(races);
        std::uint32_t minimalState = random.value; // the same draws for both
        const auto t0 = Clock::now();
        bool done = krt::AssembleReport(random, Inputs(races), planets, memo, work, [] {});
        const std::string file = krt::LinesToBytes(memo);
        benchmark::DoNotOptimize(done);
        const auto t1 = Clock::now();
        minimal.run(minimalState, races, Inputs(races).mapSize, generated.toStrings(), minimalLines,
                    minimalBytes);
        benchmark::DoNotOptimize(minimalBytes.data());
        const auto t2 = Clock::now();
        bytes = file.size();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        own += seconds;
        reference += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
    }
    state.counters["planets"] = generated.count();
    state.counters["report_lines"] = memo.count();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["minimal_MB"] = static_cast<double>(minimalBytes.size()) / 1e6;
    state.counters["ratio"] = own / reference;
    state.counters["same_bytes"] = krt::LinesToBytes(memo) == minimalBytes;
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
