// The program's object graph in a temporary home: the tray menu's "AI Agents..." opens the agent
// settings, with the agents stored in that home, in one window.
#include "app/AgentSettingsWindow.h"
#include "app/AppServices.h"
#include "app/StatusBarManager.h"
#include "fakes/TempHome.h"
#include "ui/agents/EnabledAgentRow.h"
#include "ui/settings/AIAgentSettingsView.h"

#include "support/EventLoop.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

using namespace quillpane;

// The defaults.json written in the temporary home holds one enabled installation with trackerId
// codex, and the view must show it as "Codex CLI".
TEST(AgentSettingsWindowTest, TrayEntryOpensTheStoredAgentsInOneWindow)
{
    TempHome home;
    const QString config = home.path() + "/.config/quillpane";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile defaults(config + "/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(R"({"aiAgentInstallations":[{"trackerId":"codex","directory":"~/.codex",)"
                   R"("historyFile":"/nonexistent/history.jsonl","isEnabled":true}]})");
    defaults.close();

    AppServices services;
    QAction *entry = nullptr;
    QStringList texts;
    for (QAction *action : services.statusBar().menu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->text() == "AI Agents...")
            entry = action;
    }
    // Separators are listed as "-", so this requires "AI Agents..." to sit directly after
    // "Settings..." with no separator between them.
    EXPECT_EQ(texts.indexOf("AI Agents..."), texts.indexOf("Settings...") + 1) << texts.join(",").toStdString();
    ASSERT_TRUE(entry);

    entry->trigger();
    QWidget *window = services.agentSettings().window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), AgentSettingsWindow::kObjectName);
    auto *view = window->findChild<AIAgentSettingsView *>();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->enabledRows().size(), 1u);
    EXPECT_EQ(view->enabledRows()[0]->nameLabel()->text(), "Codex CLI");

    // Chosen again: the same window, raised.
    entry->trigger();
    EXPECT_EQ(services.agentSettings().window(), window);
    EXPECT_EQ(window->findChildren<AIAgentSettingsView *>().size(), 1);

    // After the close and a settle of pending events, agentSettings() must no longer report a
    // window.
    window->close();
    test::settle();
    EXPECT_EQ(services.agentSettings().window(), nullptr);
    // prepareForQuit is called before the services go out of scope at the end of the test.
    services.prepareForQuit();
}
