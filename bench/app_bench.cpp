// The window's long paths through the real TForm1, offscreen: the redraw of a 4000 x 4000 map
// with 1000 clusters and 14000 planets, Generate of 1000 race clusters with the list display,
// Report over 140000 planets, the Save command, and the start from window creation to the
// drawn map.
//
//   QT_QPA_PLATFORM=offscreen build-release/bench/app_bench --benchmark_repetitions=10
//       --benchmark_report_aggregates_only

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/map_image.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/text_file.h"
#include "bench/qt_benchmark_main.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "text/fields.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

using krt::LineList;

/// Answers every question with OK and shows nothing.
class SilentDialogs : public krt::Dialogs {
  public:
    void information(QWidget*, const QString&) override {}
    bool question(QWidget*, const QString&) override { return true; }
    void error(QWidget*, const QString& text) override { errors.push_back(text); }
    void showModal(QDialog&) override {}
    std::vector<QString> errors;
};

constexpr int kMapSize = 2000; // at scale 2: a 4000 x 4000 bitmap
constexpr int kScale = 2;

/// `count` race clusters (every fifth one empty when `someEmpty`) at random spots of the map.
LineList Clusters(int count, bool someEmpty) {
    krt::RandomState random;
    LineList out;
    for (int c = 0; c < count; ++c) {
        const double x = krt::RandomReal(random, 0, kMapSize);
        const double y = krt::RandomReal(random, 0, kMapSize);
        out.add(krt::FixedText(x, 2) + " " + krt::FixedText(y, 2) +
                (someEmpty && c % 5 == 0 ? " 0" : " 1"));
    }
    return out;
}

/// The planets the generator gives the clusters with the first-run counts (14 per cluster).
LineList Planets(const LineList& clusters) {
    krt::RandomState random;
    LineList planets, scratch;
    krt::GeneratePlanets(random, clusters, krt::GenerateParams{}, planets, scratch, nullptr);
    return planets;
}

/// A started window on an empty folder, shown on the planet list's page, with the map's size.
struct Window {
    QTemporaryDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;

    Window() {
        form = std::make_unique<TForm1>(dir.path() + QLatin1Char('/'), dialogs);
        form->Timer1->stop();
        form->resize(1200, 900);
        form->show();
        form->Timer1Timer();
        form->SE_SizeM->writeValue(kMapSize);
        form->SE_PixYe->writeValue(kScale);
        form->TN1->setCurrentIndex(1);
    }
    /// Paints the whole window now, the list views and the visible part of the map included.
    void display() {
        QCoreApplication::sendPostedEvents();
        form->repaint();
    }
};

void BM_WindowRedraw(benchmark::State& state) {
    Window w;
    w.form->clusters() = Clusters(1000, false);
    w.form->planets() = Planets(w.form->clusters());
    for (int c = 0; c < 1000; c += 5) // every fifth cluster drawn as an empty one
        w.form->clusters().put(
            c, w.form->clusters().get(c).substr(0, w.form->clusters().get(c).size() - 1) + "0");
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
    w.form->clusters() = Clusters(1000, false);
    w.form->refreshClusters();
    for (auto _ : state) {
        w.form->SpeedButton4Click();
        w.display();
    }
    state.counters["races"] = w.form->SE_Races->readValue();
    state.counters["planets"] = w.form->planets().count();
}
BENCHMARK(BM_WindowGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The Save command: both lists (1000 clusters, 14000 planets) and the thirteen settings, each
// file flushed to the disk before it replaces the old one. Run it with TMPDIR on the disk the
// program lives on: a tmpfs has nothing to flush.
void BM_SaveCommand(benchmark::State& state) {
    Window w;
    w.form->clusters() = Clusters(1000, false);
    w.form->planets() = Planets(w.form->clusters());
    for (auto _ : state)
        w.form->SpeedButton3Click();
    if (!w.dialogs.errors.empty())
        state.SkipWithError("the files could not be saved");
    state.counters["files"] = 15;
}
BENCHMARK(BM_SaveCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A folder as a run leaves it: 1000 clusters, their 14000 planets, the map's settings.
struct StoredGame {
    QTemporaryDir dir;
    QString folder;
    StoredGame() : folder(dir.path() + QLatin1Char('/')) {
        const LineList clusters = Clusters(1000, true);
        krt::SaveLineFile(folder + "!CL.txt", clusters);
        krt::SaveLineFile(folder + "!PL.txt", Planets(clusters));
        krt::SaveLineFile(folder + "wKRT.ini",
                          LineList{"[COMMON]", "GameSize=" + std::to_string(kMapSize), "[WORK]",
                                   "PixPerYe=" + std::to_string(kScale)});
    }
};

// The whole way the program goes: the window is created and shown maximized, its timer ticks
// after 100 ms, the start-up loads, fits and draws, and the window paints.
void BM_StartToDrawnMap(benchmark::State& state) {
    StoredGame game;
    SilentDialogs dialogs;
    for (auto _ : state) {
        TForm1 form(game.folder, dialogs);
        form.showMaximized();
        while (form.StartupPending || form.Image1->image().isNull())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
        form.repaint();
        benchmark::DoNotOptimize(form.Image1->image().width());
    }
}
BENCHMARK(BM_StartToDrawnMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the timer's 100 ms: what the start-up itself costs.
void BM_StartUpWork(benchmark::State& state) {
    StoredGame game;
    SilentDialogs dialogs;
    for (auto _ : state) {
        TForm1 form(game.folder, dialogs);
        form.Timer1->stop();
        form.showMaximized();
        form.Timer1Timer();
        QCoreApplication::sendPostedEvents();
        form.repaint();
        benchmark::DoNotOptimize(form.Image1->image().width());
    }
}
BENCHMARK(BM_StartUpWork)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
