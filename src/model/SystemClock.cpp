/*
 * Hands out one process-wide SystemClock, built on the first call.
 */
#include "model/SystemClock.h"

namespace quillpane {

const Clock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace quillpane
