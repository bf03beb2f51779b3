#pragma once

// Where model code reads the wall clock. The model sits below the platform layer and cannot
// see its Clock, so a caller holding one passes [&clock] { return clock.now(); }, and tests
// pass a fixed time.

#include <chrono>
#include <functional>

namespace quillpane {

using TimeSource = std::function<std::chrono::system_clock::time_point()>;

// The real wall clock: the default wherever a TimeSource is taken.
std::chrono::system_clock::time_point systemNow();

} // namespace quillpane
