#pragma once

#include "model/Clock.h"

namespace quillpane {

class SystemClock : public Clock
{
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

// The real wall clock, the default wherever a Clock is taken. It holds no state, so one
// instance serves every caller and thread.
const Clock &systemClock();

} // namespace quillpane
