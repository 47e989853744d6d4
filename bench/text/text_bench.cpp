// The number text and the planet record on realistic values and lines: every save, report and
// redraw writes and reads them thousands of times.

#include "map/records.h"
#include "text/fields.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Values as the program writes them: coordinates, planet values, zeros, negatives.
const std::vector<double> kValues = {98.5,  110.34,  500.0,  10.0,  0.0,  1000.0,  3254.24,
                                     -2.25, 33.3333, 12.625, 2.675, 0.44, 3999.99, 7.25};

// Field texts as the readers meet them.
const std::vector<std::string> kTexts = {"98.50",   "110.34", "500.00",  "10.00", "0.00",
                                         "1000.00", "-2.25",  "3999.99", "12.5",  "7"};

const std::string kPlanetLine = "2 98.50 110.34 DW-3254-24 500.00 500.00 500.00 10.00 Drive "
                                "0.00 0.00 0.00 500.00 <\\Race001\\>";

void BM_FixedText(benchmark::State& state) {
    for (auto _ : state)
        for (double v : kValues)
            benchmark::DoNotOptimize(krt::FixedText(v, 2));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kValues.size()));
    state.counters["ns_per_value"] = benchmark::Counter(
        static_cast<double>(kValues.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixedText);

void BM_TextToReal(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& t : kTexts)
            benchmark::DoNotOptimize(krt::TextToReal(t, -999.25));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTexts.size()));
    state.counters["ns_per_value"] = benchmark::Counter(
        static_cast<double>(kTexts.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextToReal);

// A full planet-list line: thirteen fields and the owner tag.
void BM_ParsePlanetLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(krt::ParsePlanetLine(kPlanetLine));
}
BENCHMARK(BM_ParsePlanetLine);

void BM_BuildPlanetLine(benchmark::State& state) {
    const krt::PlanetValues v = krt::ParsePlanetLine(kPlanetLine).values;
    for (auto _ : state)
        benchmark::DoNotOptimize(krt::BuildPlanetLine(1, v));
}
BENCHMARK(BM_BuildPlanetLine);

void BM_ReadClusterLine(benchmark::State& state) {
    const std::string line = "2034.25 1780.50 1";
    for (auto _ : state)
        benchmark::DoNotOptimize(krt::ReadClusterLine(line));
}
BENCHMARK(BM_ReadClusterLine);

} // namespace
