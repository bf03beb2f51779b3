/*
 * Gives the Clock interface the current time of the system wall clock.
 */
#pragma once

#include "platform/Clock.h"

namespace quillpane {

class SystemClock : public Clock
{
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

} // namespace quillpane
