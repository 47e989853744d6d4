#pragma once

// Lets a long command keep its window answering without paying for an event round on every
// step: called as often as the command likes, it processes the window's pending events when
// the last round lies at least an interval back, and on its first call after restart().

#include <QElapsedTimer>

namespace krt {

class EventPacer {
  public:
    /// Milliseconds between two rounds of event processing; well below what a user notices.
    static constexpr qint64 DefaultInterval = 15;

    explicit EventPacer(qint64 interval = DefaultInterval) : interval_(interval) {}

    /// The next call processes the pending events whatever the time.
    void restart() { started_ = false; }
    /// Processes the pending events once when due.
    void operator()();

  private:
    qint64 interval_;
    bool started_ = false;
    QElapsedTimer sinceRound_;
};

} // namespace krt
