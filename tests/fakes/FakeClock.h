#pragma once

#include "model/Clock.h"

namespace quillpane {

// A clock that stands still until the test moves it.
class FakeClock : public Clock
{
public:
    FakeClock() = default;
    explicit FakeClock(std::chrono::system_clock::time_point at) : current(at) {}

    std::chrono::system_clock::time_point now() const override { return current; }
    void advance(std::chrono::system_clock::duration by) { current += by; }

    // 2024-01-01T00:00:00Z.
    std::chrono::system_clock::time_point current { std::chrono::seconds(1704067200) };
};

} // namespace quillpane
