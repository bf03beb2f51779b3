/*
 * Builds the table of settings pages as factories keyed by tab, each constructing its view only
 * when called. The General, AI Agents, CLI, Help and About tabs are always listed. Account is
 * listed only when all six of its optional services are present, and Cards only when the caller
 * supplies a factory for it. The Help page follows the push server's changed signal so its
 * examples track the listening port. CLI and About read the build's deployment links each time
 * they are built.
 */
#include "ui/settings/SettingsPages.h"

#include "engine/SettingsManager.h"
#include "model/SystemClock.h"
#include "push/LocalPushServer.h"
#include "ui/cloud/CardSyncPickerSheet.h"
#include "ui/cloud/SupabaseRealtimeSettingsView.h"
#include "ui/settings/AccountSettingsView.h"
#include "ui/settings/AIAgentSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/ReferenceTabs.h"
#include "ui/widgets/SettingsCardHeader.h"

namespace quillpane {

SettingsView::Pages settingsPages(const SettingsPageServices &s)
{
    SettingsView::Pages pages;
    pages[SettingsTab::general] = [s] {
        return new GeneralSettingsView({ s.settings, s.theme, s.shortcuts, s.server, s.claudeHooks, s.geminiHooks,
                                         s.clipboard, s.scheduler, s.clock });
    };
    // All six are dereferenced inside the factory, so a missing one leaves the Account tab out
    // instead of building it.
    if (s.account && s.cardStore && s.api && s.syncStore && s.realtime && s.defaults)
        pages[SettingsTab::account] = [s] {
            AccountSettingsView::Services services { *s.account, s.settings, *s.cardStore };
            services.makeRealtimeSection = [s] {
                return new SupabaseRealtimeSettingsView(*s.realtime, s.settings, *s.defaults,
                                                        [](const QString &title) { return new SettingsCardHeader(title); });
            };
            services.makeCardSyncSheet = [s] {
                // The workspace id is read through the settings pointer each time the sheet asks
                // for it, not once when the sheet is made.
                SettingsManager *settings = &s.settings;
                return new CardSyncPickerSheet(
                    { *s.api, *s.syncStore, [settings] { return settings->currentWorkspaceId(); } });
            };
            return new AccountSettingsView(services);
        };
    if (s.cards)
        pages[SettingsTab::cards] = s.cards;
    pages[SettingsTab::aiAgents] = [s] { return new AIAgentSettingsView(s.agents, s.checkpoints, s.picker, s.clock); };
    pages[SettingsTab::cli] = [s] { return new CLISettingsView(DeploymentLinks::configured(), s.clipboard, s.opener); };
    pages[SettingsTab::help] = [s] {
        // The port the server listens on (the configured one while it is off), kept as it changes.
        auto *help = new HelpSettingsView(s.clipboard, s.server.httpPort());
        // help is the connection's context object, so Qt drops the connection when the page is
        // destroyed.
        QObject::connect(&s.server, &LocalPushServer::changed, help,
                         [help, server = &s.server] { help->setPort(server->httpPort()); });
        return help;
    };
    pages[SettingsTab::about] = [s] {
        // The version comes from the build's QUILLPANE_VERSION macro, and no build number is
        // passed.
        return new AboutSettingsView(DeploymentLinks::configured(), s.opener, std::string(QUILLPANE_VERSION),
                                     std::nullopt);
    };
    return pages;
}

} // namespace quillpane
