/*
 * Tests SettingsView, the tabbed settings window, on top of SettingsFixture. SetUp replaces every
 * tab's page with a factory that counts its calls in made and returns a bare widget holding a
 * QLineEdit, so a test can tell a remade page from a kept one by whether typed text survives.
 * checks() answers every sign-in check the fake validator has queued and returns how many there
 * were, so tests can count how often the view asks. The last two tests use the real pages from
 * settingsPages to check rendered texts and the Help page's port.
 */
#include "ui/settings/SettingsView.h"

#include "agents/AIAgentManager.h"
#include "platform/AppNotificationCenter.h"
#include "ui/settings/SettingsFixture.h"
#include "ui/settings/ReferenceTabs.h"
#include "ui/settings/SettingsPages.h"

#include "support/Artefacts.h"
#include "support/CutTexts.h"
#include "support/DesktopWords.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

class SettingsViewTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // A token is stored before any view is built, so the view starts with an account token.
        settings->saveAPIToken(std::string("token"));
        for (const SettingsTabInfo &info : settingsTabs())
            pages[info.tab] = [this, tab = info.tab] {
                ++made[tab];
                auto *page = new QWidget;
                new QLineEdit(page); // text of the page's own
                return page;
            };
    }
    // Sign-in checks asked of the account since the last call.
    std::size_t checks()
    {
        // The count is taken before the queue is drained by answering yes to each pending check.
        const std::size_t count = validator.pending.size();
        while (!validator.pending.empty())
            validator.answer(true);
        return count;
    }

    AppNotificationCenter notifications;
    SettingsView::Pages pages;
    std::map<SettingsTab, int> made;
};

TEST_F(SettingsViewTest, SevenTabsInOrderStartingAtGeneral)
{
    SettingsView view(*settings, notifications, pages);
    QStringList titles;
    for (const SettingsTabInfo &info : settingsTabs())
        titles << view.tabButton(info.tab)->text();
    EXPECT_EQ(titles, (QStringList { "General", "Account", "Cards", "AI Agents", "CLI", "Help", "About" }));
    // General is selected when the window opens.
    EXPECT_EQ(view.selectedTab(), SettingsTab::general);
    EXPECT_TRUE(view.tabButton(SettingsTab::general)->isSelected());
    EXPECT_EQ(view.windowTitle(), "Quillpane Settings");
    EXPECT_EQ(view.size(), QSize(700, 560));
}

TEST_F(SettingsViewTest, TabChangesRemakeThePageAndCheckTheSignInOnce)
{
    SettingsView view(*settings, notifications, pages);
    view.show();
    // Showing the window asks for one sign-in check.
    EXPECT_EQ(checks(), 1u); // the opening
    QWidget *general = view.page();
    // Clicking the tab already selected keeps the same page and asks no check.
    view.tabButton(SettingsTab::general)->click();
    EXPECT_EQ(view.page(), general);
    EXPECT_EQ(made[SettingsTab::general], 1);
    EXPECT_EQ(checks(), 0u);

    // Typed text disappears after switching away and back, because the page was made a second
    // time. Each switch asks one check.
    view.page()->findChild<QLineEdit *>()->setText("typed");
    view.tabButton(SettingsTab::cli)->click();
    EXPECT_EQ(checks(), 1u);
    view.tabButton(SettingsTab::general)->click();
    EXPECT_EQ(checks(), 1u);
    EXPECT_EQ(made[SettingsTab::general], 2);
    EXPECT_EQ(view.page()->findChild<QLineEdit *>()->text(), "");
    EXPECT_FALSE(view.tabButton(SettingsTab::cli)->isSelected());
}

// A program living in the tray never opens the window: it makes no page until it is shown.
TEST_F(SettingsViewTest, AHiddenWindowMakesItsPageAtItsShow)
{
    // Built without pages and given them later. Selecting a tab while hidden builds no page until
    // show().
    SettingsView view(*settings, notifications);
    view.setPages(pages);
    view.selectTab(SettingsTab::cli);
    EXPECT_EQ(view.page(), nullptr);
    EXPECT_TRUE(made.empty());
    view.show();
    ASSERT_NE(view.page(), nullptr);
    EXPECT_EQ(made, (std::map<SettingsTab, int> { { SettingsTab::cli, 1 } }));
    // Hiding and showing again keeps the page, so the factory is not called a second time.
    view.hide();
    view.show();
    EXPECT_EQ(made[SettingsTab::cli], 1); // kept while the tab stays
}

TEST_F(SettingsViewTest, AboutNotificationSelectsAboutUnlessShown)
{
    SettingsView view(*settings, notifications, pages);
    view.show();
    checks();
    // The notification selects About and asks one check. A second post while About is already
    // shown changes nothing and makes no new page.
    notifications.post(QString::fromLatin1(openSettingsAboutNotification));
    EXPECT_EQ(view.selectedTab(), SettingsTab::about);
    EXPECT_EQ(checks(), 1u);
    notifications.post(QString::fromLatin1(openSettingsAboutNotification));
    EXPECT_EQ(checks(), 0u);
    EXPECT_EQ(made[SettingsTab::about], 1);
}

TEST_F(SettingsViewTest, HoverHighlightNeverOnTheSelectedTab)
{
    SettingsView view(*settings, notifications, pages);
    view.show();
    for (SettingsTab tab : { SettingsTab::general, SettingsTab::help }) {
        SettingsTabButton *button = view.tabButton(tab);
        // The local, window and screen positions are all (5, 5), inside the button.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        // General is selected, so it must not highlight on hover; Help is not selected and must.
        EXPECT_EQ(button->showsHoverHighlight(), tab != SettingsTab::general);
    }
}

TEST_F(SettingsViewTest, RealPagesForEveryTab)
{
    // The real pages need an agent manager, built here over the fixture's defaults, scheduler,
    // clock and home folder.
    AIAgentManager agents(
        AIAgentManager::Services { defaults, *manager, scheduler, clock, "UTC", home.path().toStdString(), {} });
    SettingsView view(*settings, notifications,
                      settingsPages({ *settings, *theme, shortcuts, *pushServer, *claude, *gemini, agents, clipboard,
                                      scheduler, clock, &opener, nullptr }));
    view.show();
    QStringList foreign;
    // Each tab is selected in turn and a picture is saved per tab title. The foreign words are
    // gathered across all tabs and checked once at the end, so one failure lists them all.
    for (const SettingsTabInfo &info : settingsTabs()) {
        view.selectTab(info.tab);
        ASSERT_NE(view.page(), nullptr);
        view.grab().save(test::artefact(QStringLiteral("settings-tab-%1.png").arg(QString::fromLatin1(info.title))));
        // The program lives in a tray: no tab speaks of a menu bar or another desktop's symbols.
        foreign << test::foreignDesktopWords(test::visibleTexts(view));
        // The reference's columns show their texts whole at the window's size.
        if (info.tab == SettingsTab::help) {
            EXPECT_EQ(test::cutTexts(*view.page()), QStringList());
        }
    }
    EXPECT_EQ(foreign, QStringList());
}

TEST_F(SettingsViewTest, HelpExamplesFollowThePortTheServerListensOn)
{
    AIAgentManager agents(
        AIAgentManager::Services { defaults, *manager, scheduler, clock, "UTC", home.path().toStdString(), {} });
    // The server is restarted before the view is built, and the Help page's first command must use
    // the port the server then listens on.
    pushServer->restart();
    SettingsView view(*settings, notifications,
                      settingsPages({ *settings, *theme, shortcuts, *pushServer, *claude, *gemini, agents, clipboard,
                                      scheduler, clock, &opener, nullptr }));
    view.show();
    view.selectTab(SettingsTab::help);
    auto *help = qobject_cast<HelpSettingsView *>(view.page());
    ASSERT_NE(help, nullptr);
    // The lambda reads port at each call, so it follows changePort below.
    const auto address = [this] { return "http://localhost:" + std::to_string(port) + "/push/"; };
    EXPECT_NE(help->exampleRows().front()->command().find(address()), std::string::npos) << address();
    // After the port change, the same Help page must show the new port in its first command and
    // endpoint line without the tab being selected again.
    changePort();
    ASSERT_EQ(pushServer->httpPort(), port);
    EXPECT_NE(help->exampleRows().front()->command().find(address()), std::string::npos) << address();
    EXPECT_TRUE(help->endpointLine()->text().contains(QString::number(port)));
}

} // namespace
} // namespace quillpane
