/*
 * Tests the application shell: how one copy of the program is found by name and takes requests
 * from later copies, the notification-permission log lines, and how QuillpaneApp wires its
 * windows, menu actions and notifications together. The fixture builds real engine objects over
 * fakes inside a temporary folder. Each test then builds its own QuillpaneApp on top of them. It
 * drives the app through actions, key clicks or notification posts, and watches the outcome
 * through notification observers or replaced hooks. Much of this happens only once the event loop
 * turns, which spinUntil provides.
 */
#include "app/AppDelegate.h"
#include "app/QuillpaneApp.h"
#include "app/SingleInstance.h"
#include "engine/CardManager.h"
#include "engine/CardStateCache.h"
#include "engine/NullCardPullWork.h"
#include "engine/SettingsManager.h"
#include "engine/WidgetSnapshotWriter.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUserDefaults.h"
#include "platform/AppNotificationCenter.h"
#include "platform/QtTimerScheduler.h"
#include "model/SystemClock.h"
#include "app/UpdaterManager.h"
#include "sources/SecureURLSession.h"
#include "engine/FileBookmarkManager.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeFilePicker.h"
#include "sources/OAuth2TokenManager.h"
#include "ui/config/AddEditCardSheet.h"
#include "ui/config/CardCategoryButton.h"
#include "ui/main/CardView.h"
#include "ui/main/ContentView.h"
#include "ui/main/EmptyStateView.h"
#include "ui/widgets/ChromeButton.h"
#include "support/EventLoop.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillpane;

namespace {

// Turns the event loop in slices of at most 20 ms until done reports true or the timeout passes.
// It returns false only if the condition still fails after the deadline.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 3000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checks once more after the loop, so a condition met during the last slice still counts as
    // success.
    return done();
}

} // namespace

TEST(SingleInstanceTest, NameComesFromTheCanonicalDataFolder)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(data));
    // A symbolic link to the data folder, so the link spelling must resolve to the same folder as
    // the real path.
    ASSERT_TRUE(QFile::link(data, dir.path() + "/alias"));

    const QString name = singleInstanceName(data);
    // The name is "quillpane-" followed by exactly 12 lowercase hex digits.
    EXPECT_TRUE(QRegularExpression("^quillpane-[0-9a-f]{12}$").match(name).hasMatch()) << name.toStdString();
    // The same folder however it is spelled.
    for (const QString &spelling : { data + "/", dir.path() + "/x/../data", dir.path() + "/alias" })
        EXPECT_EQ(singleInstanceName(spelling), name) << spelling.toStdString();
    // The parent of the data folder is a different folder, so it must get a different name.
    EXPECT_NE(singleInstanceName(dir.path()), name);
    // A folder that does not exist yet still gets a stable name.
    EXPECT_EQ(singleInstanceName(dir.path() + "/later"), singleInstanceName(dir.path() + "/later/"));
}

TEST(SingleInstanceTest, SecondCopyPassesItsRequestToTheFirst)
{
    QTemporaryDir dir;
    const QString runtime = dir.path() + "/run";
    const QString data = dir.path() + "/data";
    QDir().mkpath(data);

    // Held in a unique_ptr so the first copy can be destroyed partway through the test.
    auto first = std::make_unique<SingleInstance>(runtime, data);
    ASSERT_TRUE(first->acquire());
    QStringList received;
    QObject::connect(first.get(), &SingleInstance::requestReceived,
                     [&](const QString &request) { received << request; });

    SingleInstance second(runtime, data);
    // The same runtime and data folders give the same socket path, which is how the second copy
    // finds the first.
    EXPECT_EQ(second.socketPath(), first->socketPath());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.sendToRunning(SingleInstance::kToggleFloatingPanels));
    // Sending succeeds even though the first copy drops this text; the received list below shows
    // that only the two known requests arrive.
    EXPECT_TRUE(second.sendToRunning("rm -rf /")); // unknown requests are dropped
    EXPECT_TRUE(second.sendToRunning(SingleInstance::kShowMainWindow));
    // Requests reach the first copy through its event loop, so the loop must turn before they
    // appear.
    ASSERT_TRUE(spinUntil([&] { return received.size() >= 2; }));
    EXPECT_EQ(received,
              QStringList({ SingleInstance::kToggleFloatingPanels, SingleInstance::kShowMainWindow }));

    // Another data folder is another program.
    SingleInstance other(runtime, dir.path());
    // Acquiring succeeds while the first copy still holds its own name, because this copy's data
    // folder differs.
    EXPECT_TRUE(other.acquire());

    // Once the first copy is gone, the next one takes over, socket and all.
    first.reset();
    SingleInstance third(runtime, data);
    // No copy is listening any more, so sending fails once its 200 ms timeout passes.
    EXPECT_FALSE(third.sendToRunning(SingleInstance::kShowMainWindow, 200));
    // Acquiring now succeeds on the socket path the destroyed copy used.
    EXPECT_TRUE(third.acquire());
}

TEST(AppDelegateTest, PermissionMessages)
{
    using Status = NotificationService::AuthorizationStatus;
    EXPECT_EQ(AppDelegate::permissionStatusMessage(Status::denied),
              "Quillpane: Notifications disabled \u2014 no notification server answers on the session bus");
    // An authorized status produces an empty message.
    EXPECT_EQ(AppDelegate::permissionStatusMessage(Status::authorized), "");
    EXPECT_EQ(AppDelegate::permissionGrantedMessage(true, std::nullopt),
              "Quillpane: Notification permission granted: true");
    EXPECT_EQ(AppDelegate::permissionGrantedMessage(false, std::nullopt),
              "Quillpane: Notification permission granted: false");
    // When an error string is given, the failure message is used and the granted flag does not
    // appear in it.
    EXPECT_EQ(AppDelegate::permissionGrantedMessage(false, std::string("no bus")),
              "Quillpane: Notification permission request failed: no bus");
}

// Members are built in declaration order, so dir exists before cache and cards use its path, and
// scheduler exists before the objects that take it.
class QuillpaneAppTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    FakeUserDefaults defaults;
    FakeUserDefaults appGroup;
    FakeSecretStore secrets;
    QtTimerScheduler scheduler;
    SystemClock clock;
    CardStateCache cache { scheduler, dir.path() + "/state_cache.json" };
    FakeWidgetReloader reloader;
    WidgetSnapshotWriter snapshot { &appGroup, reloader, scheduler };
    NullCardPullWork work;
    CardManager cards { { defaults, secrets, cache, snapshot, work, scheduler, clock, [] { return false; },
                          dir.path() + "/config" } };
    SecureURLSession session;
    // An empty first argument with version 1.0.0; the update check action is disabled with this
    // setup, as checked below.
    UpdaterManager updater { QString(), QStringLiteral("1.0.0"), session };
    AppNotificationCenter notifications;
    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    SettingsManager settings { { defaults, secrets, loginItem, shortcuts, dock, notch, validator } };
};

TEST_F(QuillpaneAppTest, WindowsAndCommands)
{
    // Default hooks and empty extra services, so real windows are used.
    QuillpaneApp app({ cards, settings, updater, notifications, {} }, {});
    EXPECT_EQ(app.mainWindow()->objectName(), "main-window");
    EXPECT_EQ(app.mainWindow()->minimumWidth(), 450);
    EXPECT_EQ(app.mainWindow()->maximumWidth(), 450);
    EXPECT_EQ(app.mainWindow()->minimumHeight(), 400);
    EXPECT_FALSE(app.mainWindow()->isVisible());
    // A program that stays in the tray never builds the list; the first show does.
    EXPECT_EQ(app.contentView(), nullptr);
    // Showing the main window is what builds the content view.
    app.mainWindow()->show();
    ASSERT_NE(app.contentView(), nullptr);
    EXPECT_EQ(app.mainWindow()->findChild<ContentView *>(), app.contentView());
    EXPECT_TRUE(app.contentView()->isVisible());
    // Hidden again so later checks do not depend on the main window being visible.
    app.mainWindow()->hide();

    EXPECT_EQ(app.newCardAction()->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(app.undoDeleteAction()->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(app.refreshAllAction()->shortcut(), QKeySequence("Ctrl+R"));
    // The application-wide context lets Ctrl+R work from any window of the program, not only the
    // main window.
    EXPECT_EQ(app.refreshAllAction()->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_FALSE(app.checkForUpdatesAction()->isEnabled()); // no release feed

    QStringList posted;
    // The observers are tied to this object, so they stop when it is destroyed at the end of the
    // test.
    QObject context;
    for (const char *name : { addCardNotification, openSettingsAboutNotification })
        notifications.observe(
            name, &context, [&posted, name](const QVariantMap &) { posted << name; });
    // Nor the settings window, until something opens it.
    const auto settingsWindows = [] {
        // Counts top-level widgets named "settings-window", to show that no settings window exists
        // until something opens it.
        int count = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            count += window->objectName() == QLatin1String("settings-window");
        return count;
    };
    EXPECT_EQ(settingsWindows(), 0);
    // New Card posts addCardNotification and About posts openSettingsAboutNotification, in that
    // order.
    app.newCardAction()->trigger();
    app.aboutAction()->trigger();
    EXPECT_EQ(posted, QStringList({ addCardNotification, openSettingsAboutNotification }));
    EXPECT_EQ(settingsWindows(), 1);
    EXPECT_TRUE(app.settingsWindow()->isVisible()); // About opens the settings window, at its tab
    EXPECT_EQ(app.settingsWindow()->selectedTab(), SettingsTab::about);
    // The Quit action is added to the settings window too, so its shortcut works there.
    EXPECT_TRUE(app.settingsWindow()->actions().contains(app.quitAction()));

    // Undo Delete is usable exactly while a deletion can be undone, and undoes it.
    CardConfig card;
    card.id = Uuid::random();
    card.name = "Weather";
    card.url = "https://example.com/weather";
    cards.addCard(card);
    // The count is taken after the add, so the later checks compare against it.
    const std::size_t count = cards.cardConfigs().size();
    // Nothing has been deleted yet, so Undo Delete starts disabled.
    EXPECT_FALSE(app.undoDeleteAction()->isEnabled());
    cards.deleteCard(card);
    EXPECT_EQ(cards.cardConfigs().size(), count - 1);
    EXPECT_TRUE(app.undoDeleteAction()->isEnabled());
    app.undoDeleteAction()->trigger();
    EXPECT_EQ(cards.cardConfigs().size(), count);
    // After one undo there is nothing left to undo, so the action is disabled again.
    EXPECT_FALSE(app.undoDeleteAction()->isEnabled());
}

// The list answers New Card, Undo Delete and Refresh All: before any show they build it first.
TEST_F(QuillpaneAppTest, ListCommandsBeforeTheFirstShowBuildTheList)
{
    QuillpaneApp app({ cards, settings, updater, notifications, {} }, {});
    CardConfig card;
    card.id = Uuid::random();
    card.name = "Weather";
    card.url = "https://example.com/weather";
    cards.addCard(card);
    const std::size_t count = cards.cardConfigs().size();
    cards.deleteCard(card);
    // The list has not been built, because the main window was never shown.
    ASSERT_EQ(app.contentView(), nullptr);
    // Undo Delete builds the list before undoing, but it does not show the list.
    app.undoDeleteAction()->trigger();
    EXPECT_NE(app.contentView(), nullptr);
    EXPECT_EQ(cards.cardConfigs().size(), count);
    EXPECT_FALSE(app.contentView()->isVisible());
}

TEST_F(QuillpaneAppTest, MenuShortcutsWorkWhileAWindowOfTheProgramIsActive)
{
    QuillpaneApp app({ cards, settings, updater, notifications, {} }, {});
    QStringList posted;
    QObject context;
    for (const char *name : { addCardNotification, undoDeleteNotification, refreshAllNotification })
        notifications.observe(name, &context, [&posted, name](const QVariantMap &) { posted << name; });
    int quits = 0;
    // Triggering Quit is counted here, which is how Ctrl+Q shows up in the test.
    QObject::connect(app.quitAction(), &QAction::triggered, &context, [&] { ++quits; });
    CardConfig card;
    card.id = Uuid::random();
    card.name = "Weather";
    card.url = "https://example.com/weather";
    cards.addCard(card);
    cards.deleteCard(card); // so that Undo Delete has something to undo

    // Both windows: the main window, then the settings window that Ctrl+, opens.
    app.mainWindow()->show();
    // The shortcuts are checked only once the main window is actually active.
    app.mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow()));
    QTest::keyClick(app.mainWindow(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(app.mainWindow(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(app.mainWindow(), Qt::Key_R, Qt::ControlModifier);
    // Ctrl+, opens the settings window and posts no notification, so posted ends with only three
    // names.
    QTest::keyClick(app.mainWindow(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(app.settingsWindow()->isVisible());
    // Hiding the main window lets the settings window become active, so Ctrl+Q is tested from that
    // window.
    app.mainWindow()->hide();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.settingsWindow()));
    QTest::keyClick(app.settingsWindow(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(posted, QStringList({ addCardNotification, undoDeleteNotification, refreshAllNotification }));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(app.settingsAction()->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(app.quitAction()->shortcut(), QKeySequence("Ctrl+Q"));
    app.settingsWindow()->hide();
}

TEST_F(QuillpaneAppTest, ExportWritesOwnerOnlyFileAndReports)
{
    QString chosen;
    int asked = 0;
    QuillpaneApp::Hooks hooks;
    // Replaces the save dialog: the hook gets the suggested name and a callback, and the test
    // answers at once with chosen. An empty chosen value is treated as a cancel.
    hooks.chooseSavePath = [&](const QString &suggested, std::function<void(const QString &)> done) {
        ++asked;
        // The suggested name is the filename from the request, built from the date 2026-01-02.
        EXPECT_EQ(suggested, "Quillpane-Cards-2026-01-02.json");
        done(chosen);
    };
    QuillpaneApp app({ cards, settings, updater, notifications, {} }, hooks);
    std::vector<QVariantMap> results;
    QObject context;
    notifications.observe(savePanelResultNotification, &context,
                                                   [&](const QVariantMap &info) { results.push_back(info); });
    auto post = [this](const QVariantMap &info) {
        notifications.post(showSavePanelNotification, info);
    };
    const QString name = cardExportFileName(QDate(2026, 1, 2));

    // Malformed requests do nothing, not even ask.
    post({});
    post({ { "data", QString("text, not bytes") }, { "filename", name } });
    post({ { "data", QByteArray("{}") } });
    EXPECT_EQ(asked, 0);

    // Cancelled: nothing written, nothing reported.
    post({ { "data", QByteArray("{}") }, { "filename", name } });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(results.empty());

    // Onto an existing file: replaced, owner-only.
    chosen = dir.path() + "/out.json";
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old contents are longer than the new data, so reading back exactly "[1]" proves the file
    // was replaced and not overwritten in place with a leftover tail.
    old.write("old contents that are longer");
    old.close();
    post({ { "data", QByteArray("[1]") }, { "filename", name } });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value("success"), QVariant(true));
    EXPECT_EQ(results[0].value("message"), QVariant("Export successful"));
    EXPECT_EQ(results[0].value("path"), QVariant(chosen));
    QFile written(chosen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("[1]"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(chosen).constData(), &st), 0);
    // Only the permission bits are kept, and they must be read and write for the owner alone
    // (0600).
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A failing write is reported, not hidden.
    chosen = dir.path() + "/missing/folder/out.json";
    // The parent folders do not exist, so the write fails and a result with success false and a
    // non-empty message is posted.
    post({ { "data", QByteArray("[1]") }, { "filename", name } });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].value("success"), QVariant(false));
    EXPECT_FALSE(results[1].value("message").toString().isEmpty());
}

TEST_F(QuillpaneAppTest, ExportAsksWithoutBlockingAboveTheVisibleWindowAndAddsJson)
{
    QuillpaneApp app({ cards, settings, updater, notifications, {} }, {});
    std::vector<QVariantMap> results;
    QObject context;
    notifications.observe(savePanelResultNotification, &context,
                          [&](const QVariantMap &info) { results.push_back(info); });
    // Turns the event loop, then returns the visible file dialog named "exportDialog", or null if
    // there is none.
    auto exportDialog = [] {
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::allWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->objectName() == "exportDialog" && d->isVisible())
                return d;
        return static_cast<QFileDialog *>(nullptr);
    };

    // Dialogs belong to the window on screen, the always-on-top main window first.
    EXPECT_EQ(app.dialogParent(), nullptr);
    app.settingsWindow()->show();
    EXPECT_EQ(app.dialogParent(), app.settingsWindow());
    app.mainWindow()->show();
    // When both windows are visible, the main window is preferred over the settings window.
    EXPECT_EQ(app.dialogParent(), app.mainWindow());

    notifications.post(showSavePanelNotification,
                       { { "data", QByteArray("[2]") }, { "filename", cardExportFileName(QDate(2026, 1, 2)) } });
    // The dialog is found after post returns, so the dialog is open without blocking the caller.
    QFileDialog *dialog = exportDialog(); // the post returned: nothing blocked
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), app.mainWindow());
    EXPECT_EQ(dialog->windowTitle(),
              QString::fromUtf8("Export Cards \u2014 Choose where to save your cards"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), "json");
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(results.empty());
    // Typed as a user would: a name without the suffix.
    dialog->setDirectory(dir.path());
    auto *nameEdit = dialog->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(nameEdit, nullptr);
    // A name without a suffix; the dialog's default suffix turns it into my-cards.json, the file
    // read below.
    nameEdit->setText("my-cards");
    static_cast<QDialog *>(dialog)->accept();
    // The file is written and the result posted after the dialog closes, so the test waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].value("success"), QVariant(true)) << results[0].value("message").toString().toStdString();
    QFile written(dir.path() + "/my-cards.json");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("[2]"));

    // Cancelled: nothing reported.
    notifications.post(showSavePanelNotification, { { "data", QByteArray("[3]") }, { "filename", QString("x.json") } });
    dialog = exportDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QCoreApplication::processEvents();
    // Rejecting the dialog adds no result, so only the first result remains.
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(QuillpaneAppTest, OpenCardShowsAHiddenWindowOnly)
{
    bool visible = false;
    int shown = 0;
    QuillpaneApp::Hooks hooks;
    // Both hooks are replaced, so window visibility is controlled here and each show request is
    // counted.
    hooks.isWindowVisible = [&] { return visible; };
    hooks.showOrToggleMainWindow = [&] { ++shown; };
    QuillpaneApp app({ cards, settings, updater, notifications, {} }, hooks);
    auto post = [this](const QVariantMap &info) {
        notifications.post(openCardFromNotification, info);
    };
    post({});
    // A missing cardId, or a cardId that is not a string, shows nothing.
    post({ { "cardId", 42 } });
    EXPECT_EQ(shown, 0);
    post({ { "cardId", QString("abc") } });
    EXPECT_EQ(shown, 1);
    visible = true;
    // While the window is already visible, opening a card does not show or toggle it again.
    post({ { "cardId", QString("abc") } });
    EXPECT_EQ(shown, 1);
}

// The welcome "Add Card", the header's "Add new card", New Card (Ctrl+N) and a tile's "Edit..."
// present the sheet over the main window; saving or cancelling closes it.
TEST_F(QuillpaneAppTest, EveryWayToTheCardSheetOpensIt)
{
    FakeClipboard clipboard;
    OAuth2TokenManager oauth2 { session, secrets, clock };
    FakeFilePicker picker;
    FileBookmarkManager files { &picker };
    // Beyond the basic services, the card sheet needs a scheduler, clipboard, OAuth2 manager, file
    // picker and bookmarks wired in.
    QuillpaneApp::Services services { cards, settings, updater, notifications, {} };
    services.items.scheduler = &scheduler;
    services.items.clipboard = &clipboard;
    services.oauth2 = &oauth2;
    services.files = &picker;
    services.bookmarks = &files;
    QuillpaneApp app(services, {});
    app.mainWindow()->show();
    ContentView *view = app.contentView();
    ASSERT_TRUE(view);

    // Clicks Cancel and waits until the app no longer holds a sheet, then checks that the view has
    // cleared both its add and its edit state. A failing ASSERT inside the lambda leaves only the
    // lambda, not the test.
    const auto closeSheet = [&] {
        ASSERT_TRUE(app.cardSheet());
        QTest::mouseClick(app.cardSheet()->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !app.cardSheet(); }));
        EXPECT_FALSE(view->isShowingAddSheet());
        EXPECT_FALSE(view->editingConfig());
    };

    auto *welcome = qobject_cast<EmptyStateView *>(view->emptyState());
    ASSERT_TRUE(welcome && welcome->addCardButton()->isEnabled());
    // The welcome button becomes visible only after the show is processed, so the test waits for
    // it.
    ASSERT_TRUE(spinUntil([&] { return welcome->addCardButton()->isVisible(); }));
    welcome->addCardButton()->click();
    ASSERT_TRUE(app.cardSheet());
    EXPECT_TRUE(app.cardSheet()->isVisible());
    EXPECT_FALSE(app.cardSheet()->isEditing());
    EXPECT_TRUE(view->isShowingAddSheet());
    EXPECT_EQ(app.cardSheet()->parentWidget(), app.mainWindow());
    closeSheet();

    app.newCardAction()->trigger();
    ASSERT_TRUE(app.cardSheet());
    // Saving adds the card and closes the sheet.
    AddEditCardSheet *sheet = app.cardSheet();
    QTest::mouseClick(sheet->categoryButton(CardCategory::push), Qt::LeftButton);
    QTest::keyClicks(sheet->nameField(), "From Menu");
    // Return in the name field saves the sheet.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !app.cardSheet(); }));
    // The fixture starts with no cards, so the saved card is the only one.
    ASSERT_EQ(cards.cardConfigs().size(), 1u);
    const CardConfig added = cards.cardConfigs().front();
    EXPECT_EQ(added.name, "From Menu");
    EXPECT_FALSE(view->isShowingAddSheet());

    // The tile for the new card appears later, so the test waits for it before using the header
    // button.
    ASSERT_TRUE(spinUntil([&] { return view->cardView(added.id) != nullptr; }));
    EXPECT_TRUE(view->addButton()->isEnabled());
    EXPECT_EQ(view->addButton()->toolTip(), "Add new card");
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    ASSERT_TRUE(app.cardSheet());
    EXPECT_TRUE(view->isShowingAddSheet());
    closeSheet();

    // The menu is owned here and deleted when the test ends.
    std::unique_ptr<QMenu> menu(view->cardView(added.id)->createContextMenu());
    ASSERT_TRUE(menu);
    QAction *edit = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == "Edit...")
            edit = action;
    ASSERT_TRUE(edit);
    edit->trigger();
    ASSERT_TRUE(app.cardSheet());
    EXPECT_TRUE(app.cardSheet()->isEditing());
    ASSERT_TRUE(view->editingConfig());
    EXPECT_EQ(view->editingConfig()->id, added.id);
    // The edit sheet opens already filled with the saved card's name.
    EXPECT_EQ(app.cardSheet()->nameField()->text(), "From Menu");
    closeSheet();
}
