// Peak resident memory of the window over a whole game of 140000 planets: the start-up loads
// 10000 race clusters and their planets from the folder, then Generate and Report run as the
// game master would run them, and the window is left to finish what it does in the background
// after them (the map check, the undo steps' deflates). "peak_MiB" is the process's high-water
// mark (VmHWM) at the end, so the program runs this one benchmark once, in a process of its own;
// "settled_MiB" is the resident size then. What making the folder left in the heap is given back
// and the mark reset before the window starts, so the figures are the window's own.
//
//   QT_QPA_PLATFORM=offscreen build/rel/bench/memory_bench

#include "app/about_box.h"
#include "app/check_page.h"
#include "app/icons.h"
#include "app/map_view_widget.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "bench/app/app_window.h"
#include "bench/qt_benchmark_main.h"
#include "files/text_file.h"

#include <QApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace krt::bench;

/// A size of /proc/self/status ("VmHWM", "VmRSS") in MiB, 0 when unknown.
double StatusMiB(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

/// Gives the heap's free pages back and starts VmHWM again from the resident size of now.
void ResetPeak() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

/// Handles the window's events until the map check in the background has ended.
void AwaitCheck(TForm1& form) {
    QElapsedTimer since;
    since.start();
    while (form.checkPage().checking() && since.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_PeakMemory(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteStoredGame(folder, races, "bench");
    SilentDialogs dialogs;
    double peak = 0, settled = 0;
    for (auto _ : state) {
        ResetPeak();
        TForm1 form(folder, dialogs);
        form.Timer1->stop();
        form.resize(1200, 900);
        form.show();
        form.Timer1Timer();
        form.SE_Races->writeValue(races);
        form.SpeedButton4Click();
        form.SpeedButton5Click();
        QCoreApplication::sendPostedEvents();
        form.repaint();
        // The check waits for the deflates; a little more lets their last results in.
        AwaitCheck(form);
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        peak = StatusMiB("VmHWM");
        settled = StatusMiB("VmRSS");
        state.counters["planets"] = form.planets().count();
    }
    if (!dialogs.errors.empty())
        state.SkipWithError("a command showed an error");
    state.counters["peak_MiB"] = peak;
    state.counters["settled_MiB"] = settled;
}
BENCHMARK(BM_PeakMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same game as the program runs it, and measured as a whole process is: the program's
// heap set-up, application name and icon, the window shown maximized with its About box, its
// timer's start-up, then Generate and Report and the work after them. "peak_MiB" is the
// process's high-water mark from its start (not reset: what making the folder took is given
// back first), as /usr/bin/time reports it for the program.
void BM_PeakMemoryAsTheProgram(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteStoredGame(folder, races, "bench");
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QApplication::setApplicationName(QStringLiteral("wKRT"));
    QApplication::setDesktopFileName(QStringLiteral("wkrt"));
    QApplication::setWindowIcon(krt::ProgramIcon());
    SilentDialogs dialogs;
    double peak = 0;
    for (auto _ : state) {
        TForm1 form(folder, dialogs);
        krt::TAboutBox aboutBox;
        form.setAboutBox(&aboutBox);
        form.showMaximized();
        while (form.StartupPending || form.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        form.SE_Races->writeValue(races);
        form.SpeedButton4Click();
        form.SpeedButton5Click();
        QCoreApplication::sendPostedEvents();
        form.repaint();
        AwaitCheck(form);
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        peak = StatusMiB("VmHWM");
        state.counters["planets"] = form.planets().count();
    }
    if (!dialogs.errors.empty())
        state.SkipWithError("a command showed an error");
    state.counters["peak_MiB"] = peak;
}

// A folder of a million planet lines (0) or cluster lines (1) at random spots: the start-up
// loads, draws and checks them, the list is shown on its page, the pointer's tooltip takes in
// the map's index, New map keeps the lines in its undo step and the undo puts them back, and
// the window closes, saving both lists.
void BM_MillionLinesMemory(benchmark::State& state) {
    const auto kind = static_cast<MillionLines>(state.range(0));
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteMillionLineFolder(folder, kind);
    SilentDialogs dialogs;
    double peak = 0, settled = 0;
    for (auto _ : state) {
        ResetPeak();
        {
            TForm1 form(folder, dialogs);
            form.Timer1->stop();
            form.resize(1200, 900);
            form.show();
            form.Timer1Timer();
            AwaitCheck(form);
            form.TN1->setCurrentIndex(kind == MillionLines::Planets ? 1 : 2);
            QCoreApplication::sendPostedEvents();
            form.repaint();
            benchmark::DoNotOptimize(form.mapView().tooltipAt(QPointF(200, 200), 1));
            while (form.mapView().indexing())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            form.SpeedButton2Click();
            AwaitCheck(form);
            form.history().undo();
            AwaitCheck(form);
            QCoreApplication::sendPostedEvents();
            form.repaint();
            if (!form.close())
                state.SkipWithError("the window did not close");
            state.counters["lines"] = form.planets().count() + form.clusters().count();
        }
        peak = StatusMiB("VmHWM");
        settled = StatusMiB("VmRSS");
    }
    if (!dialogs.errors.empty())
        state.SkipWithError("a command showed an error");
    state.counters["peak_MiB"] = peak;
    state.counters["settled_MiB"] = settled;
}
BENCHMARK(BM_PeakMemoryAsTheProgram)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_MillionLinesMemory)
    ->ArgName("clusters")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
