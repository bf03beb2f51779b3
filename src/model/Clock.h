#pragma once

#include <chrono>

namespace quillpane {

// The wall clock, behind an interface so tests can set the time. Plain C++: the model reads it
// as well as the managers above it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

} // namespace quillpane
