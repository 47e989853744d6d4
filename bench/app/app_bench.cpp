// The window's long paths through the real TForm1, offscreen: the redraw of a 4000 x 4000 map
// with 1000 clusters and 14000 planets, Generate of 1000 and 10000 race clusters with the list
// display, Report over 140000 planets, the Save command, and the start from window creation to
// the drawn map with 14000 and 140000 planets.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/app_bench --benchmark_repetitions=10
//       --benchmark_report_aggregates_only

#include "app/check_page.h"
#include "app/free_memory.h"
#include "app/radio_group.h"
#include "bench/app/app_window.h"
#include "bench/qt_benchmark_main.h"
#include "files/text_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

using krt::LineList;

using krt::bench::Clusters;
using krt::bench::kMapSize;
using krt::bench::kScale;
using krt::bench::Planets;
using krt::bench::SilentDialogs;
using krt::bench::Window;

void BM_WindowRedraw(benchmark::State& state) {
    Window w;
    w.form->clusters() = Clusters(1000, false);
    w.form->planets() = Planets(w.form->clusters());
    for (int c = 0; c < 1000; c += 5) // every fifth cluster drawn as an empty one
        w.form->clusters().put(c, std::string(w.form->clusters().get(c).substr(
                                      0, w.form->clusters().get(c).size() - 1)) +
                                      "0");
    w.form->refreshClusters();
    w.form->refreshPlanets();
    w.form->RG2->setItemIndex(3);
    for (auto _ : state) {
        w.form->SpeedButton1Click();
        benchmark::DoNotOptimize(w.form->Image1->image().width());
    }
    state.counters["planets"] = w.form->planets().count();
}
BENCHMARK(BM_WindowRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowGenerate(benchmark::State& state) {
    Window w;
    w.form->clusters() = Clusters(static_cast<int>(state.range(0)), false);
    w.form->refreshClusters();
    for (auto _ : state) {
        w.form->SpeedButton4Click();
        w.display();
    }
    state.counters["races"] = w.form->SE_Races->readValue();
    state.counters["planets"] = w.form->planets().count();
}
BENCHMARK(BM_WindowGenerate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Generate through the window (the planet list on show, the map redrawn) against the core's
// Generate of the same clusters in the same process, one after the other in each iteration,
// the window's work in the background (the map check, the undo step's deflate) ended before
// the core's run. The time shown is the window's; "ratio" is the window's time over the core's.
void BM_WindowGenerateAgainstCore(benchmark::State& state) {
    Window w;
    const LineList clusters = Clusters(static_cast<int>(state.range(0)), false);
    w.form->clusters() = clusters;
    w.form->refreshClusters();
    double window = 0, core = 0;
    auto quiet = [&] {
        while (w.form->checkPage().checking())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        krt::WaitForDeflates(std::chrono::seconds(30));
        QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.form->SpeedButton4Click();
        w.display();
        const double windowSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        quiet();
        clock.restart();
        krt::RandomState random;
        LineList planets, scratch;
        krt::GeneratePlanets(random, clusters, krt::GenerateParams{}, planets, scratch, nullptr);
        const double coreSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(planets.count());
        state.SetIterationTime(windowSeconds);
        window += windowSeconds;
        core += coreSeconds;
    }
    state.counters["core_ms"] = core * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio"] = window / core;
    state.counters["planets"] = w.form->planets().count();
}
BENCHMARK(BM_WindowGenerateAgainstCore)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_WindowReport(benchmark::State& state) {
    Window w;
    w.form->clusters() = Clusters(10000, false);
    w.form->planets() = Planets(w.form->clusters());
    w.form->SE_Races->writeValue(10000);
    w.form->refreshClusters();
    w.form->refreshPlanets();
    for (auto _ : state) {
        w.form->SpeedButton5Click();
        w.display();
    }
    if (!w.dialogs.errors.empty())
        state.SkipWithError("the report could not be saved");
    state.counters["planets"] = w.form->planets().count();
}
BENCHMARK(BM_WindowReport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Save command: both lists (1000 clusters, 14000 planets) and the thirteen settings in one
// write of the settings file, each file flushed to the disk before it replaces the old one and
// its folder after. Run it with TMPDIR on the disk the program lives on: a tmpfs has nothing to
// flush.
void BM_SaveCommand(benchmark::State& state) {
    Window w;
    w.form->clusters() = Clusters(1000, false);
    w.form->planets() = Planets(w.form->clusters());
    for (auto _ : state)
        w.form->SpeedButton3Click();
    if (!w.dialogs.errors.empty())
        state.SkipWithError("the files could not be saved");
    state.counters["files"] = 3;
}
BENCHMARK(BM_SaveCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A folder as a run leaves it: `races` race clusters and their 14 planets each, with every
/// fifth cluster emptied afterwards (drawn as an empty cluster, its planets kept), and the map's
/// settings.
struct StoredGame {
    QTemporaryDir dir;
    QString folder;
    int planets = 0;
    explicit StoredGame(int races) : folder(dir.path() + QLatin1Char('/')) {
        LineList clusters = Clusters(races, false);
        const LineList planetLines = Planets(clusters);
        planets = planetLines.count();
        for (int c = 0; c < races; c += 5)
            clusters.put(c,
                         std::string(clusters.get(c).substr(0, clusters.get(c).size() - 1)) + "0");
        krt::SaveLineFile(folder + "!CL.txt", clusters);
        krt::SaveLineFile(folder + "!PL.txt", planetLines);
        krt::SaveLineFile(folder + "wKRT.ini", krt::bench::StoredSettings());
    }
};

// The whole way the program goes: the window is created and shown maximized, its timer ticks
// after 100 ms, the start-up loads, fits and draws, and the window paints. The argument is the
// number of clusters; the planets are 14 for each.
void BM_StartToDrawnMap(benchmark::State& state) {
    StoredGame game(static_cast<int>(state.range(0)));
    SilentDialogs dialogs;
    for (auto _ : state) {
        TForm1 form(game.folder, dialogs);
        form.showMaximized();
        while (form.StartupPending || form.Image1->image().isNull())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
        form.repaint();
        benchmark::DoNotOptimize(form.Image1->image().width());
        // The check in the background ends before the next start, untimed.
        state.PauseTiming();
        while (form.checkPage().checking())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["planets"] = game.planets;
}
BENCHMARK(BM_StartToDrawnMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the timer's 100 ms: what the start-up itself costs.
void BM_StartUpWork(benchmark::State& state) {
    StoredGame game(static_cast<int>(state.range(0)));
    SilentDialogs dialogs;
    for (auto _ : state) {
        TForm1 form(game.folder, dialogs);
        form.Timer1->stop();
        form.showMaximized();
        form.Timer1Timer();
        QCoreApplication::sendPostedEvents();
        form.repaint();
        benchmark::DoNotOptimize(form.Image1->image().width());
        state.PauseTiming();
        while (form.checkPage().checking())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["planets"] = game.planets;
}
BENCHMARK(BM_StartUpWork)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
