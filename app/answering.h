#pragma once

// Work that takes a while (reading or writing a large file) done on a worker thread while the
// window goes on answering its events. The caller holds the window's lock for long commands, so
// that no other command runs on what the worker reads or fills meanwhile.

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace krt {

/// Runs work() on a worker and returns its result once it has ended, handling the window's
/// events until then. `work` must touch nothing the window changes (it takes copies).
template <class Work> std::invoke_result_t<Work> RunAnswering(Work&& work) {
    using Result = std::invoke_result_t<Work>;
    QFutureWatcher<Result> watcher;
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, &wait, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(std::forward<Work>(work)));
    if (!watcher.isFinished())
        wait.exec();
    // Moved out, not copied: the result may be the megabytes of a file.
    return watcher.future().takeResult();
}

} // namespace krt
