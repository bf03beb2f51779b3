/*
 * Test fixture that builds on HookInstallerFixture's setup and adds the settings window's
 * managers: a SettingsManager over fake desktop services, a ThemeManager, and the Claude and
 * Gemini hook installers. Tests build views from generalServices() or makeGeneral(), which hand
 * out references to these members.
 */
#pragma once
// The settings window's shared objects, real where the tabs act on them (the push server and
// the hook installers in a temporary home) and fakes at the desktop's edge.
#include "agents/ClaudeHookInstaller.h"
#include "agents/GeminiHookInstaller.h"
#include "agents/HookInstallerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUrlOpener.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/style/ThemeManager.h"

#include <memory>

namespace quillpane {

class SettingsFixture : public HookInstallerFixture
{
protected:
    // The base SetUp runs first, because the home folder, push server and manager used below come
    // from it.
    void SetUp() override
    {
        HookInstallerFixture::SetUp();
        // The shortcuts are filled in before SettingsManager receives them, so the settings see
        // both combinations from construction on.
        shortcuts.available = true;
        shortcuts.combinations = { { "toggleMainWindow", "Ctrl+Alt+Meta+M" },
                                   { "toggleFloatingPanels", "Ctrl+Alt+Meta+F" } };
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
        theme = std::make_unique<ThemeManager>(defaults);
        const AgentHookInstaller::Services hookServices { *manager, *pushServer };
        // Both installers share one set of services and work under the temporary home, never the
        // real one.
        claude = std::make_unique<ClaudeHookInstaller>(hookServices, home.path());
        gemini = std::make_unique<GeminiHookInstaller>(hookServices, home.path());
    }

    GeneralSettingsView::Services generalServices()
    {
        // Bundled in the order GeneralSettingsView::Services expects. The view acts on the
        // fixture's own objects, so tests can inspect the same fakes.
        return { *settings, *theme, shortcuts, *pushServer, *claude, *gemini, clipboard, scheduler, clock };
    }
    std::unique_ptr<GeneralSettingsView> makeGeneral()
    {
        auto view = std::make_unique<GeneralSettingsView>(generalServices());
        // 700 by 480, the page size the other settings tests render at.
        view->resize(700, 480);
        return view;
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    FakeClipboard clipboard;
    FakeUrlOpener opener;
    // The owned managers are declared after the fakes, so they are destroyed before the fakes they
    // hold references to.
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<ThemeManager> theme;
    std::unique_ptr<ClaudeHookInstaller> claude;
    std::unique_ptr<GeminiHookInstaller> gemini;
};

} // namespace quillpane
