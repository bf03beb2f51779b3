#pragma once

// The global shortcut facility: each name's combination lives in the user defaults under
// "KeyboardShortcuts_<name>" (absent = the default), hot keys are grabbed through a backend
// while a name is enabled, and a released combination calls the name's handler.

#include "platform/GlobalShortcuts.h"

#include <map>
#include <set>
#include <string>

namespace quillpane {

class HotKeyBackend;
class UserDefaults;

class KeyboardShortcuts : public GlobalShortcuts
{
public:
    // The default combination of every known name.
    static const std::map<std::string, std::string> &defaultCombinations();
    static std::string defaultsKey(const std::string &name);

    // backend null: nothing is grabbed and isAvailable() is false. A backend must outlive this.
    KeyboardShortcuts(UserDefaults &defaults, HotKeyBackend *backend);
    ~KeyboardShortcuts() override;

    void setEnabled(const std::string &name, bool enabled) override;
    bool isEnabled(const std::string &name) const override;
    bool isAvailable() const override;
    std::string combination(const std::string &name) const override;
    void setCombination(const std::string &name, const std::string &combination) override;
    void resetToDefault(const std::string &name) override;
    void setKeyUpHandler(const std::string &name, std::function<void()> handler) override;

    // What a backend calls when the name's combination is let go.
    void keyReleased(const std::string &name);

private:
    void grab(const std::string &name);
    void ungrab(const std::string &name);

    UserDefaults &m_defaults;
    HotKeyBackend *m_backend;
    std::set<std::string> m_enabled;
    std::map<std::string, std::string> m_grabbed; // name -> combination grabbed for it
    std::map<std::string, std::function<void()>> m_handlers;
};

} // namespace quillpane
