// One Report of a generated map in a fresh process, for bench/report/report_cold.sh: the first
// run, with every page of its memory new to the process, which the benchmarks' repeated runs
// never see. `report_cold own RACES` times the Report command up to its file bytes, as report_bench
// does; `report_cold minimal RACES` times the minimal implementation (bench/minimal_report.h)
// on the same planets from the same random state. Prints the milliseconds of that one run and
// whether the bytes are those the other side writes (a digest of the report).

#include "bench/race_cluster_grid.h"
#include "bench/report/minimal_report.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "report/report_assembly.h"
#include "text/line_list.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// FNV-1a of the report's bytes, so that the two sides' runs can be compared by the script.
std::uint64_t Digest(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603u;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211u;
    return h;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "own") != 0 && std::strcmp(argv[1], "minimal") != 0)) {
        std::fprintf(stderr, "usage: report_cold own|minimal RACES\n");
        return 2;
    }
    const bool own = std::strcmp(argv[1], "own") == 0;
    const int races = std::atoi(argv[2]);
    krt::RandomState random;
    krt::LineList planets, scratch;
    krt::GeneratePlanets(random, krt::bench::RaceClusterGrid(races), krt::GenerateParams{}, planets,
                         scratch, {});
    const krt::GenerateParams p;
    const krt::ReportInputs in{"bench game", 60 * races, races, p.hw, p.dw};
    const std::uint32_t start = random.value;

    using Clock = std::chrono::steady_clock;
    std::string report;
    double seconds = 0;
    if (own) {
        krt::LineList memo, work;
        const auto t0 = Clock::now();
        krt::AssembleReport(random, in, planets, memo, work, [] {});
        report = krt::LinesToBytes(memo);
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    } else {
        const std::vector<std::string> lines = planets.toStrings();
        planets = krt::LineList();
        std::uint32_t state = start;
        krt::bench::MinimalReport minimal;
        std::string renumbered;
        const auto t0 = Clock::now();
        minimal.run(state, in.gameName, races, in.mapSize, in.hw, in.dw, lines, renumbered, report);
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    std::printf("%.3f %016llx\n", seconds * 1e3, static_cast<unsigned long long>(Digest(report)));
    return 0;
}
