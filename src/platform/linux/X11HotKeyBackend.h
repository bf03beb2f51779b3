#pragma once

// Global key grabs on an X11 display (also XWayland programs under some compositors). Active
// only when the application runs on the xcb platform; elsewhere isAvailable() is false.

#include "platform/HotKeyBackend.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace quillpane {

class X11HotKeyBackend : public HotKeyBackend, public QAbstractNativeEventFilter
{
public:
    // A combination in X11 terms: a keysym and the core modifier mask.
    struct Combination
    {
        std::uint32_t keysym = 0;
        std::uint16_t modifiers = 0;
        bool operator==(const Combination &) const = default;
    };
    // "Ctrl+Alt+Meta+M" -> keysym of "m", Control|Mod1|Mod4. Letters, digits, F1-F24 and
    // Space with Ctrl, Alt, Shift and Meta (the Super key); nullopt for anything else.
    static std::optional<Combination> parse(const std::string &combination);

    X11HotKeyBackend();
    ~X11HotKeyBackend() override;

    bool isAvailable() const override;
    bool grab(const std::string &combination, std::function<void()> released) override;
    void ungrab(const std::string &combination) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::function<void()> released;
    };
    void ungrabKey(const Grab &grab);

    void *m_connection = nullptr; // xcb_connection_t
    void *m_display = nullptr; // Display, for keysym lookup
    std::uint32_t m_root = 0;
    std::map<std::string, Grab> m_grabs;
};

} // namespace quillpane
