/*
 * Drives the shortcut facility and its manager against a fake hot-key backend and fake user
 * defaults. The facility keeps each shortcut's combination and enabled flag in the defaults and
 * grabs enabled combinations through the backend. A release the backend reports runs the manager's
 * actions, which the Counts helper tallies. The tests cover a one-time reset of the main window's
 * combination, grabs that follow enabling and new combinations, and what stays true with no
 * backend or one without a display.
 */
#include "platform/HotKeyBackend.h"
#include "app/KeyboardShortcutManager.h"
#include "platform/KeyboardShortcuts.h"

#include "fakes/FakeUserDefaults.h"

#include <gtest/gtest.h>

#include <map>

namespace quillpane {
namespace {

// Records grabs; release(combo) plays the user letting the keys go.
class FakeHotKeys : public HotKeyBackend
{
public:
    // When false, isAvailable reports no display; the last test shows that the facility then grabs
    // nothing, even for an enabled shortcut.
    bool available = true;
    // One entry per combination, so grabbing the same combination again replaces its callback, and
    // ungrab leaves no entry behind.
    std::map<std::string, std::function<void()>> grabbed;

    bool isAvailable() const override { return available; }
    bool grab(const std::string &combination, std::function<void()> released) override
    {
        grabbed[combination] = std::move(released);
        return true;
    }
    void ungrab(const std::string &combination) override { grabbed.erase(combination); }
    // Returns false when the combination is not grabbed, which is how the tests prove that a
    // disabled or replaced shortcut no longer fires.
    bool release(const std::string &combination)
    {
        const auto it = grabbed.find(combination);
        if (it == grabbed.end())
            return false;
        it->second();
        return true;
    }
};

struct Counts
{
    int toggles = 0, closes = 0, restores = 0;
    bool panelsOpen = false;
    // The four callbacks, in order: toggle the main window, ask whether panels are open, close
    // them, restore them. Each captures this, so a Counts must outlive any manager built from its
    // actions.
    KeyboardShortcutManager::Actions actions()
    {
        return { [this] { ++toggles; }, [this] { return panelsOpen; },
                 [this] { ++closes, panelsOpen = false; },
                 [this] {
                     ++restores, panelsOpen = true;
                 } };
    }
};

// The defaults entry that holds the main window's combination; the tests write it directly and
// check that a reset removes it.
const std::string mainKey = KeyboardShortcuts::defaultsKey(shortcuts::kToggleMainWindow);

TEST(KeyboardShortcutsTest, MigrationResetsOldMainWindowComboOnce)
{
    FakeUserDefaults defaults;
    defaults.setString(mainKey, "Ctrl+Shift+K"); // recorded before the reset existed
    defaults.setString(KeyboardShortcuts::defaultsKey(shortcuts::kToggleFloatingPanels), "Ctrl+Shift+P");
    FakeHotKeys keys;
    Counts counts;
    {
        KeyboardShortcuts facility(defaults, &keys);
        KeyboardShortcutManager manager(facility, defaults, counts.actions());
        // Building the manager reset the combination recorded before the migration to the default,
        // and it set the migration flag.
        EXPECT_EQ(facility.combination(shortcuts::kToggleMainWindow), "Ctrl+Alt+Meta+M");
        EXPECT_EQ(facility.combination(shortcuts::kToggleFloatingPanels), "Ctrl+Shift+P"); // never reset
        EXPECT_TRUE(defaults.boolValue(KeyboardShortcutManager::kMigrationKey));
        // Recorded after the reset, so it must survive the next launch.
        facility.setCombination(shortcuts::kToggleMainWindow, "Ctrl+Alt+J");
    }
    // The next launch keeps what was recorded after the reset.
    KeyboardShortcuts facility(defaults, &keys);
    // The migration flag is already set in the shared defaults, so this manager leaves the stored
    // combination alone.
    KeyboardShortcutManager manager(facility, defaults, counts.actions());
    EXPECT_EQ(facility.combination(shortcuts::kToggleMainWindow), "Ctrl+Alt+J");
}

TEST(KeyboardShortcutsTest, EnabledNamesReachTheirHandlers)
{
    FakeUserDefaults defaults;
    FakeHotKeys keys;
    Counts counts;
    KeyboardShortcuts facility(defaults, &keys);
    KeyboardShortcutManager manager(facility, defaults, counts.actions());
    EXPECT_TRUE(facility.isAvailable());

    // Disabled: nothing is grabbed and a stray release does nothing.
    EXPECT_FALSE(keys.release("Ctrl+Alt+Meta+M"));
    // Calling keyReleased directly for a disabled shortcut must not reach the toggle action
    // either.
    facility.keyReleased(shortcuts::kToggleMainWindow);
    EXPECT_EQ(counts.toggles, 0);

    facility.setEnabled(shortcuts::kToggleMainWindow, true);
    facility.setEnabled(shortcuts::kToggleFloatingPanels, true);
    // Enabling grabbed the default combination, so the backend's release runs the toggle action.
    EXPECT_TRUE(keys.release("Ctrl+Alt+Meta+M"));
    EXPECT_EQ(counts.toggles, 1);

    // Floating panels: restore when none is open, close when some are.
    EXPECT_TRUE(keys.release("Ctrl+Alt+Meta+F"));
    // panelsOpen starts false, so the first release restores (setting it true) and the second
    // closes: one of each.
    EXPECT_TRUE(keys.release("Ctrl+Alt+Meta+F"));
    EXPECT_EQ(counts.restores, 1);
    EXPECT_EQ(counts.closes, 1);

    // A new combination replaces the grab; reset brings the default back.
    facility.setCombination(shortcuts::kToggleMainWindow, "Ctrl+Alt+J");
    // The old combination is ungrabbed before the new one is grabbed.
    EXPECT_FALSE(keys.grabbed.count("Ctrl+Alt+Meta+M"));
    EXPECT_TRUE(keys.release("Ctrl+Alt+J"));
    facility.resetToDefault(shortcuts::kToggleMainWindow);
    // Reset removes the stored entry instead of writing the default into it, and grabs the default
    // combination again.
    EXPECT_FALSE(defaults.contains(mainKey));
    EXPECT_TRUE(keys.grabbed.count("Ctrl+Alt+Meta+M"));

    facility.setEnabled(shortcuts::kToggleMainWindow, false);
    EXPECT_FALSE(keys.release("Ctrl+Alt+Meta+M"));
    // Two toggles: one from the default combination and one from Ctrl+Alt+J; the release after
    // disabling adds none.
    EXPECT_EQ(counts.toggles, 2);
}

TEST(KeyboardShortcutsTest, WithoutBackendShortcutsAreUnavailable)
{
    FakeUserDefaults defaults;
    defaults.setValue(mainKey, Json(42)); // not text: the default holds
    KeyboardShortcuts facility(defaults, nullptr);
    // With a null backend the facility reports no shortcuts, yet it still reads and stores
    // settings.
    EXPECT_FALSE(facility.isAvailable());
    EXPECT_EQ(facility.combination(shortcuts::kToggleMainWindow), "Ctrl+Alt+Meta+M");
    facility.setEnabled(shortcuts::kToggleMainWindow, true);
    EXPECT_TRUE(facility.isEnabled(shortcuts::kToggleMainWindow)); // the setting is still kept

    FakeHotKeys keys;
    keys.available = false;
    KeyboardShortcuts noDisplay(defaults, &keys);
    noDisplay.setEnabled(shortcuts::kToggleMainWindow, true);
    EXPECT_FALSE(noDisplay.isAvailable());
    // A backend that is present but not available gets no grab, even for an enabled shortcut.
    EXPECT_TRUE(keys.grabbed.empty());
}

} // namespace
} // namespace quillpane
