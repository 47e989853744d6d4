// How long the window goes without handling an event while a long command runs, offscreen: a
// precise 1 ms timer stands for the user's input, and "longest_gap_ms" is the longest time
// between two of its ticks (the command's start and end count as ticks), so that a command
// that stops handling events shows as a number. Generate of 10000 race clusters and Report of
// their 140000 planets, and the same at ten times the size, as the window runs them; the time
// shown is the command's.
//
//   QT_QPA_PLATFORM=offscreen build/rel/bench/responsiveness_bench
//       --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "app/spin_edit.h"
#include "bench/app_window.h"
#include "bench/qt_benchmark_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using krt::bench::Window;

/// Ticks every millisecond while events are handled and keeps the longest gap between ticks.
class GapWatch {
  public:
    GapWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    /// Stops watching; the end counts as a tick. Returns the longest gap in milliseconds.
    double stop() {
        tick();
        timer_.stop();
        return static_cast<double>(longest_) / 1e6;
    }

  private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

template <class Command> void Watch(benchmark::State& state, Window& w, Command command) {
    GapWatch watch;
    double longest = 0;
    for (auto _ : state) {
        watch.start();
        command();
        longest = std::max(longest, watch.stop());
        state.PauseTiming();
        w.display();
        state.ResumeTiming();
    }
    if (!w.dialogs.errors.empty())
        state.SkipWithError("the command showed an error");
    state.counters["longest_gap_ms"] = longest;
    state.counters["planets"] = w.form->planets().count();
}

void BM_GenerateGaps(benchmark::State& state) {
    Window w;
    w.form->clusters() = krt::bench::Clusters(static_cast<int>(state.range(0)), false);
    w.form->refreshClusters();
    Watch(state, w, [&] { w.form->SpeedButton4Click(); });
}
BENCHMARK(BM_GenerateGaps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportGaps(benchmark::State& state) {
    Window w;
    const int races = static_cast<int>(state.range(0));
    w.form->clusters() = krt::bench::Clusters(races, false);
    w.form->planets() = krt::bench::Planets(w.form->clusters());
    w.form->SE_Races->writeValue(races);
    w.form->refreshClusters();
    w.form->refreshPlanets();
    Watch(state, w, [&] { w.form->SpeedButton5Click(); });
}
BENCHMARK(BM_ReportGaps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
