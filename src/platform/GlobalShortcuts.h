#pragma once

#include <string>

namespace quillpane {

namespace shortcuts {
inline constexpr const char *kToggleMainWindow = "toggleMainWindow";
inline constexpr const char *kToggleFloatingPanels = "toggleFloatingPanels";
} // namespace shortcuts

// Named global shortcuts. Only whether a name is active is switched here; the key
// combination the user recorded stays with the implementation.
class GlobalShortcuts
{
public:
    virtual ~GlobalShortcuts() = default;
    virtual void setEnabled(const std::string &name, bool enabled) = 0;
    virtual bool isEnabled(const std::string &name) const = 0;
};

} // namespace quillpane
