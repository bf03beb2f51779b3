#pragma once

// Declares what the two global shortcuts do and performs the one-time reset of the
// main-window shortcut. Whether each one is active follows the settings (SettingsManager).

#include <functional>

namespace quillpane {

class GlobalShortcuts;
class UserDefaults;

class KeyboardShortcutManager
{
public:
    static constexpr const char *kMigrationKey = "shortcutMigration_v1";

    struct Actions
    {
        std::function<void()> toggleMainWindow; // StatusBarManager::showOrToggleMainWindow
        std::function<bool()> hasOpenPanels; // any floating desktop panel open
        std::function<void()> closeAllPanels;
        std::function<void()> restorePanels;
    };

    // Runs the reset (once per user) and registers both key-up handlers; the handlers hold
    // their own copies of the actions and stay registered with the facility.
    KeyboardShortcutManager(GlobalShortcuts &shortcuts, UserDefaults &defaults, Actions actions);

    // The floating-panels key: closes every open panel, or restores them when none is open.
    static void toggleFloatingPanels(const Actions &actions);
};

} // namespace quillpane
