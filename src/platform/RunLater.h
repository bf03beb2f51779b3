#pragma once

// The one way to run work "later": on `context`'s thread, on a later turn of its event loop,
// never from inside the call. Used both to defer on the caller's own thread and to hand work
// to another thread's object. The task is dropped when `context` is destroyed before it runs.
// Delays are the Scheduler's; this is only "as soon as the loop is free".

#include "platform/HandOff.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace quillpane {

template<typename Task>
void runLater(QObject *context, Task &&task)
{
    QMetaObject::invokeMethod(context, handoff::handed(std::forward<Task>(task)), Qt::QueuedConnection);
}

} // namespace quillpane
