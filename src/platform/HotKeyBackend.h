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

    // The same for the shortcut's name, for backends that show the user what a shortcut is for
    // (a desktop portal lists them by name).
    virtual bool grabNamed(const std::string & /*name*/, const std::string &combination, std::function<void()> released)
    {
        return grab(combination, std::move(released));
    }
    virtual void ungrabNamed(const std::string & /*name*/, const std::string &combination) { ungrab(combination); }

    // A backend that learns later that it works (an answer over IPC) calls this then, so that
    // names enabled before are grabbed.
    void setOnAvailable(std::function<void()> onAvailable) { m_onAvailable = std::move(onAvailable); }

protected:
    void becameAvailable()
    {
        if (m_onAvailable)
            m_onAvailable();
    }

private:
    std::function<void()> m_onAvailable;
};

} // namespace quillpane
