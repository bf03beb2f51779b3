/*
 * Checks StatusBarManager over the real card and settings managers of CardManagerFixture, with
 * fake platform services and a FakeScheduler whose advance() drives the wait before the window
 * follows a screen change. The manager reads card states to build its tooltip and tray icon, and
 * owns the tray menu, whose entries act on the card manager or post notifications. A window means
 * nothing to the manager until setupWindow adopts it; after that, shows, toggles, focus loss,
 * Escape, screen changes and the presence of a tray host decide whether it is shown and how it is
 * framed. Each test gets a fresh manager and a 450 by 550 window.
 */
#include "app/StatusBarManager.h"

#include "app/MainWindowPlacement.h"

#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUrlOpener.h"
#include "fakes/FakeUpdateChecker.h"
#include "platform/AppNotificationCenter.h"
#include "ui/items/ListCardItemView.h"
#include "ui/widgets/DialogConfirmer.h"

#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/GuiStateCheck.h"
#include <QAction>
#include <QPainter>
#include <QTest>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>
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
            StatusBarManager::Services { *cards, *settings, updater, notifications, {}, {}, {}, &screenChanges });
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Quillpane");
        // The width 450 comes back as both minimum and maximum width once the window is adopted.
        window->resize(450, 550);
    }

    // One card state with a single menuBar item; timer gives it a timer value in place of text,
    // and such an item is what keeps the manager's refresh timer running.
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
    FakeScheduler screenChanges; // the wait before the window follows a screen change
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<StatusBarManager> manager;
    std::unique_ptr<QWidget> window;
};

TEST_F(StatusBarManagerTest, MenuEntriesInOrderWithUpdatesDisabledWithoutAFeed)
{
    QStringList texts;
    // Separators are recorded as "-" so one comparison checks the entries and where the separators
    // fall.
    for (QAction *action : manager->menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // A build without a release feed greys the command and says why.
    EXPECT_EQ(texts, (QStringList { "Undo Delete", "-", "About Quillpane", "Settings...",
                                    "Check for Updates... (off in this build)", "-", "Quit" }));
    // Index 4 is the updates entry in the list above.
    EXPECT_FALSE(manager->menu()->actions()[4]->isEnabled());
    updater.hasFeed = true;
    // The title follows the updater's hasFeed: with a feed the suffix is gone.
    EXPECT_EQ(checkForUpdatesTitle(updater), "Check for Updates...");
    // The tray's context menu is this same menu object.
    EXPECT_EQ(manager->trayIcon()->contextMenu(), manager->menu());
}

TEST_F(StatusBarManagerTest, UndoDeleteIsOnOnlyDuringTheUndoPeriod)
{
    QAction *undo = manager->menu()->actions()[0];
    ASSERT_EQ(undo->text(), "Undo Delete");
    EXPECT_FALSE(undo->isEnabled()); // nothing deleted yet
    cards->addCard(makeCard("Builds"));
    cards->addCard(makeCard("Weather"));
    cards->deleteCard(CardConfig(cards->cardConfigs()[0]));
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    ASSERT_EQ(cards->cardConfigs().size(), 2u);
    // Undo puts the card back at index 0, where it was, not at the end.
    EXPECT_EQ(cards->cardConfigs()[0].name, "Builds"); // back in its place
    EXPECT_FALSE(undo->isEnabled());

    // Greyed again once the period ends.
    cards->deleteCard(CardConfig(cards->cardConfigs()[1]));
    EXPECT_TRUE(undo->isEnabled());
    // Advancing the fixture's scheduler by the whole undo window ends the period; a trigger after
    // that changes nothing, leaving one card.
    scheduler.advance(CardManager::kUndoWindow);
    EXPECT_FALSE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(cards->cardConfigs().size(), 1u);
}

TEST_F(StatusBarManagerTest, CardValuesGoIntoThePlainToolTipAndTimerItemsKeepTheRefreshRunning)
{
    EXPECT_EQ(manager->toolTipText(), "Quillpane");
    // The ampersand and the markup reach the tooltip unchanged, and the items are joined with " |
    // ".
    manager->updateMenuBarItems({ valueCard("R&D <b>42</b>"), valueCard("", true) });
    EXPECT_TRUE(manager->toolTipText().startsWith("R&D <b>42</b> | ")) << manager->toolTipText().toStdString();
    // Offscreen there is no markup-guessing host: the tray gets the text as it is.
    EXPECT_EQ(manager->trayIcon()->toolTip(), manager->toolTipText());
    EXPECT_TRUE(manager->isMenuBarTimerActive());
    // With the timer item gone the refresh timer stops, and an empty list brings back the plain
    // name.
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
    // No updateMenuBarItems call: the manager picks up the new state from the card manager by
    // itself.
    cards->updateState(c.id, CardFetchResult::structured({ d }, 1));
    EXPECT_EQ(manager->toolTipText(), "99");
}

TEST_F(StatusBarManagerTest, AdoptingHidesTheWindowAndTogglingShowsAndHidesIt)
{
    window->show();
    std::vector<bool> published;
    QObject::connect(manager.get(), &StatusBarManager::windowVisibleChanged,
                     [&](bool v) { published.push_back(v); });
    // Adopting hides a window that was shown, pins its width at 450 and makes it frameless.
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
    // Only real changes are published: the adoption and the repeated show add nothing.
    EXPECT_EQ(published, (std::vector<bool> { true, false }));

    manager->showMainWindow();
    // Closing the window directly, not through the manager, also clears isWindowVisible.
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
    // With hideOnClickOutside not set, losing focus leaves the window up.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(window->isVisible()) << "setting off";

    settings->setHideOnClickOutside(true);
    // Active first, then Inactive: the hide follows the loss of focus.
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

// The confirmation dialog takes focus from the window; with hide-on-click-outside on, that must
// not count as a click outside, and the dialog is parented to the window.
TEST_F(StatusBarManagerTest, AListsOpenLinkQuestionLeavesTheWindowShownWithHideOnClickOutside)
{
    settings->setHideOnClickOutside(true);
    DialogConfirmer confirmer;
    FakeUrlOpener opener;
    ItemViewServices services;
    services.opener = &opener;
    services.confirmer = &confirmer;
    auto *list = new ListCardItemView(services);
    (new QVBoxLayout(window.get()))->addWidget(list);
    CardData row;
    row.title = "Links";
    ListItemData link;
    link.text = "Docs";
    link.url = "https://docs.example/";
    row.setValue(CardValue::list({ link }));
    list->setCard(row);
    manager->setupWindow(window.get());
    manager->showMainWindow();
    QCoreApplication::processEvents();

    list->tap(0);
    ASSERT_TRUE(test::waitUntil([&] { return confirmer.dialog() && confirmer.dialog()->isVisible(); }));
    // Handles the focus change the dialog caused before the visibility checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(confirmer.dialog()->parentWidget(), window.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(manager->isWindowVisible());
    confirmer.dialog()->reject();
    EXPECT_TRUE(window->isVisible());
    // Rejecting the question opens nothing and still leaves the window up.
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(StatusBarManagerTest, SettingsHideTheWindowFirst)
{
    int posts = 0;
    QObject context;
    notifications.observe(openSettingsNotification, &context, [&](const QVariantMap &) { ++posts; });
    manager->setupWindow(window.get());
    manager->showMainWindow();
    // Index 3 is "Settings..."; from the menu the window hides and the notification is posted at
    // once.
    manager->menu()->actions()[3]->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(posts, 1);

    manager->showMainWindow();
    // This path hides at once but posts later: the count is still 1 here and reaches 2 within two
    // seconds.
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
    // Offscreen the tray reports no geometry, so this anchor decides where the window is placed.
    manager->setFallbackAnchor(screen->availableGeometry().topLeft() + QPoint(600, 0));
    manager->setupWindow(window.get());
    manager->showMainWindow();
    const QPoint placed = window->pos();
    // Moved off its placement so a reposition shows up as a return to placed.
    window->move(placed + QPoint(40, 40));
    emit screen->availableGeometryChanged(screen->availableGeometry());
    test::settle();
    EXPECT_EQ(window->pos(), placed + QPoint(40, 40)) << "debounced: nothing at once";
    // Worked timing: 700 ms, a second change, 700 ms more is 1400 ms since the first change but
    // only 700 since the last, and nothing moves; 50 ms more, 750 after the last, and the window
    // is back at placed. So the wait runs from the last change and lasts more than 700 and at most
    // 750 ms.
    screenChanges.advance(std::chrono::milliseconds(700));
    emit screen->availableGeometryChanged(screen->availableGeometry());
    screenChanges.advance(std::chrono::milliseconds(700));
    test::settle();
    EXPECT_EQ(window->pos(), placed + QPoint(40, 40)) << "the second change restarted the wait";
    screenChanges.advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(test::waitUntil([&] { return window->pos() == placed; }));
    // Nothing is left scheduled, so one reposition served both changes.
    EXPECT_EQ(screenChanges.pendingCount(), 0u);
    // The window system reports the move back later; taken in now, it cannot undo the move below.
    test::settle();

    // Hidden by the toggle: a change and a full second later the window keeps the position it was
    // moved to.
    manager->showOrToggleMainWindow();
    window->move(placed + QPoint(40, 40));
    emit screen->availableGeometryChanged(screen->availableGeometry());
    screenChanges.advance(std::chrono::milliseconds(1000));
    test::settle();
    EXPECT_EQ(window->pos(), placed + QPoint(40, 40)) << "hidden: left alone";
}

} // namespace
} // namespace quillpane

namespace quillpane {
namespace {

// The largest difference in lightness between the panel and the icon drawn on it.
int contrastOn(const QImage &icon, const QColor &panel)
{
    // Draws the icon over a fill of the panel colour, so fully transparent pixels match the panel
    // and add 0.
    QImage composed(icon.size(), QImage::Format_ARGB32);
    composed.fill(panel);
    QPainter(&composed).drawImage(0, 0, icon);
    int most = 0;
    for (int y = 0; y < composed.height(); ++y)
        for (int x = 0; x < composed.width(); ++x)
            most = std::max(most, std::abs(composed.pixelColor(x, y).lightness() - panel.lightness()));
    return most;
}

TEST_F(StatusBarManagerTest, TrayIconReadsOnDarkAndLightPanelsAndIsRedrawnWhenTheAppearanceChanges)
{
    struct Panel
    {
        const char *name;
        QColor color;
    };
    const Panel panels[] = { { "dark", QColor(0x1d, 0x1d, 0x1f) }, { "light", QColor(0xf2, 0xf2, 0xf2) } };
    // Both without items and with a value, at a small and a large size, the icon must differ from
    // each panel by more than 120 in lightness somewhere.
    for (const auto &states : { std::vector<CardState> {}, std::vector<CardState> { valueCard("42") } }) {
        manager->updateMenuBarItems(states);
        for (const int pixels : { 22, 64 }) {
            const QImage icon = manager->trayIcon()->icon().pixmap(pixels).toImage();
            ASSERT_EQ(icon.width(), pixels) << "drawn at the size the host asks for";
            for (const Panel &panel : panels) {
                SCOPED_TRACE(std::string(panel.name) + " panel, " + std::to_string(pixels) + " px");
                EXPECT_GT(contrastOn(icon, panel.color), 120);
            }
        }
    }
    // For people to look at: the icon on both panels, as a panel shows it.
    QImage strip(2 * 48 + 3 * 12, 48 + 24, QImage::Format_ARGB32);
    {
        QPainter p(&strip);
        for (int i = 0; i < 2; ++i) {
            p.fillRect(QRect(i * strip.width() / 2, 0, strip.width() / 2, strip.height()), panels[i].color);
            manager->updateMenuBarItems(i == 0 ? std::vector<CardState> {} : std::vector<CardState> { valueCard("42") });
            p.drawPixmap(12 + i * strip.width() / 2, 12, manager->trayIcon()->icon().pixmap(48));
        }
    }
    EXPECT_TRUE(strip.save(test::artefact("tray_icon_on_dark_and_light_panels.png")));

    // The palette change below, dark window with light text, must lead to a redrawn icon, seen as
    // a new cache key.
    const qint64 before = manager->trayIcon()->icon().cacheKey();
    const test::ScopedApplicationPalette palette;
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    QApplication::setPalette(dark);
    EXPECT_TRUE(test::waitUntil([&] { return manager->trayIcon()->icon().cacheKey() != before; }));
}

TEST_F(StatusBarManagerTest, WithoutIconPositionTheWindowOpensUnderTheTopRightCorner)
{
    // A host that reports no geometry (offscreen reports none) and no click to go by: a
    // shortcut or a notification opens the window.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    manager->setupWindow(window.get());
    manager->showOrToggleMainWindow();
    EXPECT_NE(window->pos(), QPoint(0, 0));
    EXPECT_EQ(window->frameGeometry().right(), available.right());
    EXPECT_LE(window->frameGeometry().top() - available.top(), 2 * MainWindowPlacement::gap);
}

TEST_F(StatusBarManagerTest, EscHidesTheDropDownWindow)
{
    manager->setupWindow(window.get());
    manager->showOrToggleMainWindow();
    // Waits for activation so the key press reaches the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(manager->isWindowVisible());
}

TEST_F(StatusBarManagerTest, WithoutATrayTheWindowIsAnOrdinaryWindowUntilOneAppears)
{
    bool trayThere = false;
    int quits = 0;
    std::vector<bool> told;
    // A manager whose tray check reads trayThere; told records each window-only flag it is given
    // and quits counts quit calls.
    manager = std::make_unique<StatusBarManager>(StatusBarManager::Services {
        *cards, *settings, updater, notifications, [&] { return trayThere; },
        [&](bool windowOnly) { told.push_back(windowOnly); }, [&] { ++quits; } });
    manager->setupWindow(window.get());
    EXPECT_FALSE(manager->trayIcon()->isVisible());

    // Stdout is captured so the "no system tray" message can be counted across both losses of the
    // tray.
    testing::internal::CaptureStdout();
    manager->followTrayHost();
    // followTrayHost does not fall back at once; the ordinary window appears only after a wait,
    // allowed up to 4000 ms here.
    EXPECT_FALSE(window->isVisible()) << "a tray host may still be starting";
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible(); }, std::chrono::milliseconds(4000)));
    EXPECT_TRUE(manager->isWindowOnly());
    EXPECT_TRUE(manager->isWindowVisible());
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    // Not a Tool window, so it gets a task bar entry.
    EXPECT_FALSE((window->windowFlags() & Qt::WindowType_Mask) == Qt::Tool) << "a task bar entry";
    EXPECT_EQ(window->windowTitle(), "Quillpane");
    EXPECT_TRUE(window->grab().save(test::artefact("window_only_mode.png")));

    // Hiding requests leave it reachable; the toggle brings it forward instead of hiding it.
    settings->setHideOnClickOutside(true);
    // In window-only mode neither focus loss with the setting on nor the toggle hides it.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(window->isVisible());
    manager->showOrToggleMainWindow();
    EXPECT_TRUE(window->isVisible());
    // Settings open beside it: minimised, with no tray icon and no taskbar, it would be lost.
    int settingsOpened = 0;
    QObject context;
    notifications.observe(openSettingsNotification, &context, [&](const QVariantMap &) { ++settingsOpened; });
    // Both ways of opening settings post the notification and leave the window shown and not
    // minimised.
    manager->hideWindowThenOpenSettings();
    manager->openSettings();
    EXPECT_TRUE(test::waitUntil([&] { return settingsOpened == 2; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(manager->isWindowVisible());

    // A tray host starts: back to the drop-down under its icon.
    trayThere = true;
    // The wait allows twice kTrayWatchMs for the manager to notice the tray host.
    ASSERT_TRUE(test::waitUntil([&] { return !manager->isWindowOnly(); },
                                std::chrono::milliseconds(StatusBarManager::kTrayWatchMs * 2)));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(manager->trayIcon()->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

    // It goes again: the ordinary window is back, and the reason is not printed twice.
    trayThere = false;
    ASSERT_TRUE(test::waitUntil([&] { return manager->isWindowOnly() && window->isVisible(); },
                                std::chrono::milliseconds(StatusBarManager::kTrayWatchMs * 2)));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("no system tray"), std::string::npos) << printed;
    // First and last match sit at the same place: the reason was printed once, though the tray was
    // lost twice.
    EXPECT_EQ(printed.find("no system tray"), printed.rfind("no system tray")) << printed;
    // told: window-only at the start, back to the tray, window-only again.
    EXPECT_EQ(told, (std::vector<bool> { true, false, true }));

    // Closing the ordinary window is Quit.
    window->close();
    // In window-only mode closing the window calls the quit callback, exactly once.
    EXPECT_TRUE(test::waitUntil([&] { return quits == 1; }));
}

} // namespace
} // namespace quillpane
