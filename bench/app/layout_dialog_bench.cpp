// How long the race layout's dialog takes to follow a change of its fields: from the change of
// the race count to the proposal's rings painted over the map, through the dialog's delay, the
// layout on its worker and the repaint of the map view (BM_PreviewFollowsAChange). 1000 (or 100)
// races and 100 empty clusters beside 200 clusters already there, on a map of 2200 light years at
// scale 2 (the core's preview case), in the real window offscreen; and the repaint alone
// (BM_PaintRings).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/layout_dialog_bench
//       --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "app/layout_dialog.h"
#include "app/map_view_widget.h"
#include "bench/app/app_window.h"
#include "bench/qt_benchmark_main.h"
#include "layout/race_layout.h"
#include "map/records.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSpinBox>
#include <benchmark/benchmark.h>

namespace {

void BM_PreviewFollowsAChange(benchmark::State& state) {
    krt::bench::Window w;
    krt::LineList existing;
    for (int i = 0; i < 200; ++i)
        existing.add(krt::BuildClusterLine(30 + (i % 20) * 60.0, 30 + (i / 20) * 60.0, i % 3 != 0));
    w.form->clusters() = existing;
    w.form->refreshClusters();
    w.form->SE_SizeM->writeValue(2200);
    w.form->SE_SizeC->writeValue(25);
    w.form->SpeedButton1Click();
    w.display();

    krt::LayoutDialog& dialog = w.form->layoutDialog();
    krt::LayoutOptions options;
    options.races = state.range(0);
    options.empties = 100;
    dialog.setOptions(options);
    dialog.begin();
    dialog.finishPreview();
    const int races = static_cast<int>(state.range(0));
    int step = 0;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        dialog.racesField->setValue(races - (++step % 2));
        while (dialog.previewPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The repaint the new rings asked for.
        QCoreApplication::sendPostedEvents();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    if (!dialog.preview().ok)
        state.SkipWithError("the layout failed");
    state.counters["rings"] = static_cast<double>(w.form->mapView().previewRings().size());
    state.counters["longest_ms"] = longest;
    dialog.end();
}
// The map view's repaint with the rings of 1000 races and 100 empty clusters (and without).
void BM_PaintRings(benchmark::State& state) {
    krt::bench::Window w;
    w.form->SE_SizeM->writeValue(2200);
    w.form->SE_SizeC->writeValue(25);
    w.form->SpeedButton1Click();
    w.display();
    krt::LayoutOptions options;
    options.races = state.range(0);
    options.empties = 100;
    const krt::LayoutResult r = krt::LayOutRaces(2200, 25, {}, options);
    w.form->mapView().setPreview(r.lines, 2, 25);
    for (auto _ : state)
        w.form->Image1->repaint();
}
BENCHMARK(BM_PaintRings)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PreviewFollowsAChange)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
