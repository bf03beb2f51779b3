#include "ui/settings/SettingsPages.h"

#include "model/SystemClock.h"
#include "ui/settings/AIAgentSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/ReferenceTabs.h"

namespace quillpane {

SettingsView::Pages settingsPages(const SettingsPageServices &s)
{
    SettingsView::Pages pages;
    pages[SettingsTab::general] = [s] {
        return new GeneralSettingsView({ s.settings, s.theme, s.shortcuts, s.server, s.claudeHooks, s.geminiHooks,
                                         s.clipboard, s.scheduler, s.clock });
    };
    if (s.account)
        pages[SettingsTab::account] = s.account;
    if (s.cards)
        pages[SettingsTab::cards] = s.cards;
    pages[SettingsTab::aiAgents] = [s] { return new AIAgentSettingsView(s.agents, s.picker, s.clock); };
    pages[SettingsTab::cli] = [s] { return new CLISettingsView(DeploymentLinks::configured(), s.clipboard, s.opener); };
    pages[SettingsTab::help] = [s] { return new HelpSettingsView(s.clipboard); };
    pages[SettingsTab::about] = [s] {
        return new AboutSettingsView(DeploymentLinks::configured(), s.opener, std::string(QUILLPANE_VERSION),
                                     std::nullopt);
    };
    return pages;
}

} // namespace quillpane
