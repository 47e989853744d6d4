#pragma once

// Paired runs of the program against a minimal implementation in one benchmark: each iteration
// runs both, the one first that went second the time before, so that warm caches and a busy
// machine fall on both alike. The counters are the medians of both sides' times and the median
// of the iterations' ratios, which a single slow run on a shared machine does not move.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace krt::bench {

class PairedRuns {
  public:
    /// Runs `own` and `minimal` once each, alternating which goes first; returns the own time in
    /// seconds for State::SetIterationTime. `before` runs first (untimed), to set up both.
    template <class Before, class Own, class Minimal>
    double run(Before before, Own own, Minimal minimal) {
        double ownSeconds = 0, minimalSeconds = 0;
        auto timed = [](auto f) {
            const auto t0 = std::chrono::steady_clock::now();
            f();
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        before();
        if (ownFirst_) {
            ownSeconds = timed(own);
            minimalSeconds = timed(minimal);
        } else {
            minimalSeconds = timed(minimal);
            ownSeconds = timed(own);
        }
        ownFirst_ = !ownFirst_;
        own_.push_back(ownSeconds);
        minimal_.push_back(minimalSeconds);
        ratios_.push_back(ownSeconds / minimalSeconds);
        return ownSeconds;
    }

    /// own_ms and minimal_ms (medians) and ratio (median of the paired ratios).
    void report(benchmark::State& state) const {
        state.counters["own_ms"] = Median(own_) * 1e3;
        state.counters["minimal_ms"] = Median(minimal_) * 1e3;
        state.counters["ratio"] = Median(ratios_);
    }

    static double Median(std::vector<double> v) {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

  private:
    bool ownFirst_ = true;
    std::vector<double> own_, minimal_, ratios_;
};

} // namespace krt::bench
