#pragma once

#include <functional>
#include <string>

namespace quillpane {

namespace shortcuts {
inline constexpr const char *kToggleMainWindow = "toggleMainWindow";
inline constexpr const char *kToggleFloatingPanels = "toggleFloatingPanels";
} // namespace shortcuts

// Named global shortcuts. Every name has a default key combination; the user's recorded one
// replaces it until the name is reset. A name only reaches its handler while it is enabled.
// Combinations are written in Qt's portable key-sequence text ("Ctrl+Alt+Meta+M").
class GlobalShortcuts
{
public:
    virtual ~GlobalShortcuts() = default;
    virtual void setEnabled(const std::string &name, bool enabled) = 0;
    virtual bool isEnabled(const std::string &name) const = 0;

    // False where this session offers no global shortcuts (neither an X11 display nor a desktop
    // portal with GlobalShortcuts): desktop bindings of the command-line switches take their place.
    virtual bool isAvailable() const { return false; }
    // The name's current combination; empty for an unknown name.
    virtual std::string combination(const std::string & /*name*/) const { return {}; }
    // Records the user's own combination for the name.
    virtual void setCombination(const std::string & /*name*/, const std::string & /*combination*/) { }
    // Back to the name's default combination.
    virtual void resetToDefault(const std::string & /*name*/) { }
    // Called when the name's combination is released while the name is enabled.
    virtual void setKeyUpHandler(const std::string & /*name*/, std::function<void()> /*handler*/) { }
};

} // namespace quillpane
