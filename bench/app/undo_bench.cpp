// Undo and the journal in the real window, offscreen: the undo (and redo) of a Generate of 1000
// race clusters with the lists shown anew and the map redrawn, and a click that places a planet
// with the journal off and on.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/undo_bench --benchmark_repetitions=10
//       --benchmark_report_aggregates_only

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "bench/qt_benchmark_main.h"
#include "bench/race_cluster_grid.h"
#include "files/text_file.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {

class SilentDialogs : public krt::Dialogs {
  public:
    void information(QWidget*, const QString&) override {}
    bool question(QWidget*, const QString&) override { return true; }
    void error(QWidget*, const QString&) override { ++errors; }
    void showModal(QDialog&) override {}
    int errors = 0;
};

/// A started window over a folder with 1000 race clusters on a 1900 light year map at scale 2,
/// with a journal when `journal`.
struct Window {
    QTemporaryDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;

    explicit Window(bool journal) {
        const QString folder = dir.path() + QLatin1Char('/');
        krt::SaveLineFile(folder + "!CL.txt", krt::bench::RaceClusterGrid(1000));
        krt::SaveLineFile(folder + "wKRT.ini",
                          krt::LineList{"[COMMON]", "GameSize=1900", "[WORK]", "PixPerYe=2"});
        if (journal)
            krt::WriteWholeFile(folder + "wKRT.journal", "");
        form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->resize(1200, 900);
        form->show();
        form->Timer1Timer();
    }
};

void BM_UndoGenerate(benchmark::State& state) {
    Window w(state.range(0) != 0);
    w.form->SpeedButton4Click();
    for (auto _ : state) {
        w.form->history().undo();
        state.PauseTiming();
        w.form->history().redo();
        state.ResumeTiming();
    }
    state.counters["planets"] = w.form->planets().count();
}
BENCHMARK(BM_UndoGenerate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedoGenerate(benchmark::State& state) {
    Window w(false);
    w.form->SpeedButton4Click();
    for (auto _ : state) {
        state.PauseTiming();
        w.form->history().undo();
        state.ResumeTiming();
        w.form->history().redo();
    }
}
BENCHMARK(BM_RedoGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

// One click of the map placing a single planet: Arg(0) with the undo history, Arg(1) with the
// undo history and the journal, Arg(2) with neither (the hooks taken off: the click alone).
// 2000 clicks a run, so that the planet list grows by a seventh at most.
void BM_ClickPlacePlanet(benchmark::State& state) {
    Window w(state.range(0) == 1);
    w.form->SpeedButton4Click();
    if (state.range(0) == 2) {
        w.form->game().setCommandHook({});
        w.form->game().setCommandEndHook({});
    }
    w.form->RG1->setItemIndex(3);
    w.form->CB_What->setCurrentIndex(4);
    int placed = 0;
    for (auto _ : state)
        w.form->Image1MouseDown(100 + placed++ % 1000, 120);
    if (w.dialogs.errors)
        state.SkipWithError("the journal could not be written");
    state.counters["planets"] = w.form->planets().count();
}
BENCHMARK(BM_ClickPlacePlanet)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
