/*
 * Wires the two global shortcuts to the given actions, and records in the defaults that the
 * one-time reset of the main-window combination has run.
 */
#include "app/KeyboardShortcutManager.h"

#include "platform/GlobalShortcuts.h"
#include "platform/UserDefaults.h"

namespace quillpane {

KeyboardShortcutManager::KeyboardShortcutManager(GlobalShortcuts &shortcuts, UserDefaults &defaults,
                                                 Actions actions)
{
    // An old recorded main-window combination is replaced once; what the user records
    // afterwards stays.
    if (!defaults.boolValue(kMigrationKey)) {
        shortcuts.resetToDefault(shortcuts::kToggleMainWindow);
        defaults.setBool(kMigrationKey, true);
    }
    // Each handler captures its actions by value, since the Actions passed in is gone once the
    // constructor returns.
    shortcuts.setKeyUpHandler(shortcuts::kToggleMainWindow, [toggle = actions.toggleMainWindow] {
        if (toggle)
            toggle();
    });
    shortcuts.setKeyUpHandler(shortcuts::kToggleFloatingPanels, [actions] { toggleFloatingPanels(actions); });
}

void KeyboardShortcutManager::toggleFloatingPanels(const Actions &actions)
{
    // With no hasOpenPanels action, the panels count as none open and are restored.
    if (actions.hasOpenPanels && actions.hasOpenPanels()) {
        if (actions.closeAllPanels)
            actions.closeAllPanels();
    } else if (actions.restorePanels) {
        actions.restorePanels();
    }
}

} // namespace quillpane
