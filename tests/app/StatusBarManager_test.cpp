#include "app/StatusBarManager.h"

#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUpdateChecker.h"
#include "platform/AppNotificationCenter.h"

#include "support/EventLoop.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

namespace quillpane {
namespace {

class StatusBarManagerTest : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        cards = makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
        manager = std::make_unique<StatusBarManager>(
            StatusBarManager::Services { *cards, *settings, updater, notifications });
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Quillpane");
        window->resize(450, 550);
    }

    static CardState valueCard(const std::string &text, bool timer = false)
    {
        CardData d;
        d.title = "v";
        d.setValue(timer ? CardValue::timer({}) : CardValue::text(text));
        d.menuBar = true;
        CardState s;
        s.result = CardFetchResult::structured({ d }, 1);
        return s;
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    FakeUpdateChecker updater;
    AppNotificationCenter notifications;
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<StatusBarManager> manager;
    std::unique_ptr<QWidget> window;
};

TEST_F(StatusBarManagerTest, MenuEntriesInOrderWithUpdatesDisabledWithoutAFeed)
{
    QStringList texts;
    for (QAction *action : manager->menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList { "About Quillpane", "Settings...", "Check for Updates...", "-", "Quit" }));
    EXPECT_FALSE(manager->menu()->actions()[2]->isEnabled());
    EXPECT_EQ(manager->trayIcon()->contextMenu(), manager->menu());
}

TEST_F(StatusBarManagerTest, CardValuesGoIntoTheEscapedToolTipAndTimerItemsKeepTheRefreshRunning)
{
    EXPECT_EQ(manager->toolTipText(), "Quillpane");
    manager->updateMenuBarItems({ valueCard("<b>42</b>"), valueCard("", true) });
    EXPECT_TRUE(manager->toolTipText().startsWith("&lt;b&gt;42&lt;/b&gt; | "))
        << manager->toolTipText().toStdString();
    EXPECT_TRUE(manager->isMenuBarTimerActive());
    manager->updateMenuBarItems({ valueCard("7") });
    EXPECT_EQ(manager->toolTipText(), "7");
    EXPECT_FALSE(manager->isMenuBarTimerActive());
    manager->updateMenuBarItems({});
    EXPECT_EQ(manager->toolTipText(), "Quillpane");
}

TEST_F(StatusBarManagerTest, FollowsTheCardStates)
{
    CardConfig c = makeCard("A");
    add(*cards, c);
    CardData d;
    d.title = "v";
    d.setValue(CardValue::text("99"));
    d.menuBar = true;
    cards->updateState(c.id, CardFetchResult::structured({ d }, 1));
    EXPECT_EQ(manager->toolTipText(), "99");
}

TEST_F(StatusBarManagerTest, AdoptingHidesTheWindowAndTogglingShowsAndHidesIt)
{
    window->show();
    std::vector<bool> published;
    QObject::connect(manager.get(), &StatusBarManager::windowVisibleChanged,
                     [&](bool v) { published.push_back(v); });
    manager->setupWindow(window.get());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(manager->isWindowVisible());
    EXPECT_EQ(window->minimumWidth(), 450);
    EXPECT_EQ(window->maximumWidth(), 450);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

    manager->showOrToggleMainWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(manager->isWindowVisible());
    manager->showMainWindow(); // already shown: stays shown
    EXPECT_TRUE(window->isVisible());
    manager->showOrToggleMainWindow();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(manager->isWindowVisible());
    EXPECT_EQ(published, (std::vector<bool> { true, false }));

    manager->showMainWindow();
    window->close();
    EXPECT_FALSE(manager->isWindowVisible());
}

TEST_F(StatusBarManagerTest, RequestsBeforeAWindowIsAdoptedDoNothingAndRepeatedShowsKeepItShown)
{
    manager->showOrToggleMainWindow();
    manager->showMainWindow();
    EXPECT_EQ(manager->window(), nullptr);
    EXPECT_FALSE(manager->isWindowVisible());

    manager->setupWindow(window.get());
    manager->showMainWindow();
    manager->showMainWindow(); // a second request must not hide it again
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(manager->isWindowVisible());
}

TEST_F(StatusBarManagerTest, HidesOnFocusLossOnlyWithTheSettingAndIgnoresTheClickThatCausedIt)
{
    manager->setupWindow(window.get());
    manager->showMainWindow();
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(window->isVisible()) << "setting off";

    settings->setHideOnClickOutside(true);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(window->isVisible());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(manager->isWindowVisible());

    // The tray click that took the focus away arrives right after: it must not reopen.
    emit manager->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());
    emit manager->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(StatusBarManagerTest, SettingsHideTheWindowFirst)
{
    int posts = 0;
    QObject context;
    notifications.observe(openSettingsNotification, &context, [&](const QVariantMap &) { ++posts; });
    manager->setupWindow(window.get());
    manager->showMainWindow();
    manager->menu()->actions()[1]->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(posts, 1);

    manager->showMainWindow();
    manager->hideWindowThenOpenSettings();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(test::waitUntil([&] { return posts == 2; }, std::chrono::milliseconds(2000)));
}

} // namespace
} // namespace quillpane

namespace quillpane {
namespace {

TEST_F(StatusBarManagerTest, ScreenChangesRepositionOnceAfterTheLastAndOnlyWhileShown)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    manager->setFallbackAnchor(screen->availableGeometry().topLeft() + QPoint(600, 0));
    manager->setupWindow(window.get());
    manager->showMainWindow();
    const QPoint placed = window->pos();
    window->move(placed + QPoint(40, 40));
    emit screen->availableGeometryChanged(screen->availableGeometry());
    test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    emit screen->availableGeometryChanged(screen->availableGeometry());
    test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(window->pos(), placed + QPoint(40, 40)) << "debounced: 0.75 s after the last change";
    EXPECT_TRUE(test::waitUntil([&] { return window->pos() == placed; }, std::chrono::milliseconds(2000)));

    manager->showOrToggleMainWindow();
    window->move(placed + QPoint(40, 40));
    emit screen->availableGeometryChanged(screen->availableGeometry());
    test::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(window->pos(), placed + QPoint(40, 40)) << "hidden: left alone";
}

} // namespace
} // namespace quillpane
