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

/// The result of work a worker was given earlier, once it has ended, handling the window's
/// events until then.
template <class Result> Result AwaitAnswering(QFuture<Result> future) {
    QFutureWatcher<Result> watcher;
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, &wait, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!watcher.isFinished())
        wait.exec();
    // Moved out, not copied: the result may be the megabytes of a file.
    return future.takeResult();
}

/// Runs work() on a worker and returns its result once it has ended, handling the window's
/// events until then. `work` must touch nothing the window changes (it takes copies).
template <class Work> std::invoke_result_t<Work> RunAnswering(Work&& work) {
    return AwaitAnswering(QtConcurrent::run(std::forward<Work>(work)));
}

} // namespace krt
