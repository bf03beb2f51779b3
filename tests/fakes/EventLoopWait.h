#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

namespace quillpane::test {

// Serves the event loop until `done()` holds or the deadline passes; true when it held.
template<typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(5))
{
    QDeadlineTimer timer(deadline);
    while (!done()) {
        if (timer.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace quillpane::test
