#pragma once

#include <functional>
#include <string>

namespace quillpane {

// Registers system-wide key combinations with the windowing system.
class HotKeyBackend
{
public:
    virtual ~HotKeyBackend() = default;
    virtual bool isAvailable() const = 0;
    // Grabs the combination (portable key-sequence text); released runs on the main thread when
    // it is let go. False when it cannot be grabbed (unknown key, taken by another program).
    virtual bool grab(const std::string &combination, std::function<void()> released) = 0;
    virtual void ungrab(const std::string &combination) = 0;
};

} // namespace quillpane
