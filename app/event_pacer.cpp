#include "app/event_pacer.h"

#include <QCoreApplication>

namespace krt {

void EventPacer::operator()() {
    if (started_ && sinceRound_.elapsed() < interval_)
        return;
    QCoreApplication::processEvents();
    // Measured from the end of the round, so that a slow round does not make the next one due
    // at once.
    started_ = true;
    sinceRound_.start();
}

} // namespace krt
