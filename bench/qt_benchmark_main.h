#pragma once

// main() of the benchmark programs that draw or run the window: they need a Qt application
// object, offscreen unless the caller chose a platform, and the heap set up as the program's
// main() sets it up.

#include "app/free_memory.h"

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

namespace krt::bench {

template <class Application> int RunQtBenchmarks(int argc, char** argv) {
    krt::SetUpHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace krt::bench
