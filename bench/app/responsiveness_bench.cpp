// How long the window goes without handling an event while a long command runs, offscreen: a
// precise 1 ms timer stands for the user's input, and "longest_gap_ms" is the longest time
// between two of its ticks (the command's start and end count as ticks), so that a command
// that stops handling events shows as a number. Generate of 10000 race clusters and Report of
// their 140000 planets, and the same at ten times the size, as the window runs them; then the
// start-up, a redraw, a placing and New map over the 140000-planet game. The time shown is the
// command's.
//
//   QT_QPA_PLATFORM=offscreen build/rel/bench/responsiveness_bench
//       --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "app/check_page.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "bench/app/app_window.h"
#include "bench/qt_benchmark_main.h"
#include "files/text_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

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

/// Runs `command` under the watch each iteration; `between` runs untimed after it.
template <class Command, class Between>
void Watch(benchmark::State& state, Window& w, Command command, Between between) {
    GapWatch watch;
    double longest = 0;
    for (auto _ : state) {
        watch.start();
        command();
        longest = std::max(longest, watch.stop());
        state.PauseTiming();
        between();
        w.display();
        state.ResumeTiming();
    }
    if (!w.dialogs.errors.empty())
        state.SkipWithError("the command showed an error");
    state.counters["longest_gap_ms"] = longest;
    state.counters["planets"] = w.form->planets().count();
}

template <class Command> void Watch(benchmark::State& state, Window& w, Command command) {
    Watch(state, w, command, [] {});
}

/// A window holding `races` race clusters and their planets, drawn.
void LoadGame(Window& w, int races) {
    w.form->clusters() = krt::bench::Clusters(races, false);
    w.form->planets() = krt::bench::Planets(w.form->clusters());
    w.form->SE_Races->writeValue(races);
    w.form->refreshClusters();
    w.form->refreshPlanets();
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
    LoadGame(w, static_cast<int>(state.range(0)));
    Watch(state, w, [&] { w.form->SpeedButton5Click(); });
}
BENCHMARK(BM_ReportGaps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawGaps(benchmark::State& state) {
    Window w;
    LoadGame(w, static_cast<int>(state.range(0)));
    Watch(state, w, [&] { w.form->SpeedButton1Click(); });
}
BENCHMARK(BM_RedrawGaps)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaceGaps(benchmark::State& state) {
    Window w;
    LoadGame(w, static_cast<int>(state.range(0)));
    w.form->RG1->setItemIndex(krt::PlaceSinglePlanet);
    int click = 0;
    Watch(state, w, [&] {
        ++click; // a new spot each time, so that every click places a planet
        w.form->Image1MouseDown(100 + click * 7 % 3000, 100 + click * 13 % 3000);
    });
}
BENCHMARK(BM_PlaceGaps)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NewMapGaps(benchmark::State& state) {
    Window w;
    const int races = static_cast<int>(state.range(0));
    LoadGame(w, races);
    Watch(
        state, w, [&] { w.form->SpeedButton2Click(); }, [&] { LoadGame(w, races); });
}
BENCHMARK(BM_NewMapGaps)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up over a folder holding the game: loading both lists, fitting and drawing.
void BM_StartUpGaps(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    krt::bench::WriteStoredGame(folder, races);
    krt::bench::SilentDialogs dialogs;
    GapWatch watch;
    double longest = 0;
    int planets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->resize(1200, 900);
        form->show();
        state.ResumeTiming();
        watch.start();
        form->Timer1Timer();
        longest = std::max(longest, watch.stop());
        state.PauseTiming();
        planets = form->planets().count();
        form.reset();
        state.ResumeTiming();
    }
    if (!dialogs.errors.empty())
        state.SkipWithError("the start-up showed an error");
    state.counters["longest_gap_ms"] = longest;
    state.counters["planets"] = planets;
}
BENCHMARK(BM_StartUpGaps)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder holding a million planet lines (0) or cluster lines (1) of random spots, and no
// settings file: the start-up loads and draws them, the map check runs to its end, the list is
// shown on its page, the pointer's first tooltip takes in the map's index, New map and its undo
// run, and the window closes (saving both lists). "drawn_ms" is the time to the drawn map,
// "checked_ms" to the check's findings on the page; the time shown is the whole way to the
// closed window.
void BM_MillionLinesGaps(benchmark::State& state) {
    const auto kind = static_cast<krt::bench::MillionLines>(state.range(0));
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    krt::bench::WriteMillionLineFolder(folder, kind);
    krt::bench::SilentDialogs dialogs;
    GapWatch watch;
    double longest = 0, drawn = 0, checked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->resize(1200, 900);
        form->show();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        watch.start();
        form->Timer1Timer();
        drawn = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        auto awaitCheck = [&] {
            while (form->checkPage().checking())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        awaitCheck();
        checked = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        form->TN1->setCurrentIndex(kind == krt::bench::MillionLines::Planets ? 1 : 2);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form->mapView().tooltipAt(QPointF(200, 200), 1));
        while (form->mapView().indexing())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        form->SpeedButton2Click();
        awaitCheck();
        form->history().undo();
        awaitCheck();
        if (!form->close())
            state.SkipWithError("the window did not close");
        longest = std::max(longest, watch.stop());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    if (!dialogs.errors.empty())
        state.SkipWithError("the window showed an error");
    state.counters["longest_gap_ms"] = longest;
    state.counters["drawn_ms"] = drawn;
    state.counters["checked_ms"] = checked;
}
BENCHMARK(BM_MillionLinesGaps)
    ->ArgName("clusters")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
