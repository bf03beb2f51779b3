/*
 * Returns the system wall clock's current time, the default TimeSource.
 */
#include "model/TimeSource.h"

namespace quillpane {

std::chrono::system_clock::time_point systemNow()
{
    return std::chrono::system_clock::now();
}

} // namespace quillpane
