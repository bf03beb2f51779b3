/*
 * Tests the main window's chrome in two layers: free model functions (banner visibility, account
 * dot colour, footer model, version label, deployment address parsing, symbol names) and then the
 * live banner, footer and empty-state widgets. The widget tests run on a PullEngineFixture whose
 * SettingsManager is wired to fake platform services. They drive state through SettingsManager,
 * UpdaterManager and StatusBarManager, then check visibility, colours, clicks and
 * AppNotificationCenter posts, saving screenshots as artefacts. UrlSink stands in for the
 * desktop's http and https handlers so a test can see whether anything was opened.
 */
#include "ui/main/MainWindowChrome.h"

#include "ui/main/ContentView.h"
#include "ui/main/EmptyStateView.h"
#include "ui/main/MainWindowFooter.h"
#include "ui/main/SessionExpiredBanner.h"

#include "app/StatusBarManager.h"
#include "ui/style/SymbolCatalog.h"
#include "engine/PullEngineFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeSessionValidator.h"
#include "platform/AppNotificationCenter.h"
#include "app/UpdaterManager.h"
#include "fakes/FakeUpdateChecker.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quillpane {
namespace {

using test::artefact;

// Sends a synthetic left press then release straight to the widget, so no real cursor or window
// focus is needed; the release carries NoButton because no button is still held once it is let go.
void clickAt(QWidget *widget, QPoint pos)
{
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

// Integer halves, so a 450x40 widget gives (225, 20).
QPoint centre(const QWidget *widget)
{
    return QPoint(widget->width() / 2, widget->height() / 2);
}

// The same expected dot is checked against accountStatusDotColor and against the footer model, so
// the two cannot drift apart; signed out is gray whatever the session flag says.
TEST(MainWindowChromeModel, BannerAndDotFollowTheAccount)
{
    struct Case
    {
        bool loggedIn;
        bool sessionValid;
        bool banner;
        SystemColor dot;
    };
    const Case cases[] = {
        { false, true, false, SystemColor::gray },
        { false, false, false, SystemColor::gray }, // signed out: the session flag is not read
        { true, true, false, SystemColor::green },
        { true, false, true, SystemColor::orange },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "loggedIn " << c.loggedIn << " valid " << c.sessionValid);
        EXPECT_EQ(isSessionExpiredBannerShown(c.loggedIn, c.sessionValid), c.banner);
        EXPECT_EQ(accountStatusDotColor(c.loggedIn, c.sessionValid), c.dot);
        EXPECT_EQ(footerModel(c.loggedIn, c.sessionValid, false, "v").statusDot, c.dot);
    }
    // showsUpdateButton follows the third argument alone, here even while signed out.
    EXPECT_TRUE(footerModel(false, true, true, "v").showsUpdateButton);
    EXPECT_FALSE(footerModel(false, true, false, "v").showsUpdateButton);
}

TEST(MainWindowChromeModel, VersionLabelAndConfiguredAddresses)
{
    // A missing or empty version both fall back to "1.0"; the no-argument form splices the build's
    // QUILLPANE_VERSION literal into the text.
    EXPECT_EQ(versionLabelText(std::string("2.3.1")), "Quillpane v2.3.1");
    EXPECT_EQ(versionLabelText(std::nullopt), "Quillpane v1.0");
    EXPECT_EQ(versionLabelText(std::string()), "Quillpane v1.0");
    EXPECT_EQ(versionLabelText(), QStringLiteral("Quillpane v" QUILLPANE_VERSION));

    // Each pair is the input and the expected URL text, or nullptr where deploymentURL must return
    // nothing; the last case shows surrounding spaces are trimmed before parsing.
    const std::pair<const char *, const char *> addresses[] = {
        { "", nullptr },
        { "   ", nullptr },
        { "example.org/app", nullptr }, // relative: no scheme
        { "https://", nullptr },
        { "https://exa mple.org/", nullptr },
        { "https://example.org/app?id=1", "https://example.org/app?id=1" },
        { " https://example.org/ ", "https://example.org/" },
    };
    for (const auto &[text, expected] : addresses) {
        SCOPED_TRACE(text);
        const auto url = deploymentURL(QString::fromUtf8(text));
        if (expected)
            EXPECT_EQ(url.value_or(QUrl()).toString(), expected);
        else
            EXPECT_FALSE(url);
    }
}

TEST(MainWindowChromeModel, EverySymbolOfTheChromeIsDrawn)
{
    std::vector<std::string> symbols { "exclamationmark.triangle.fill",
                                       "arrow.right",
                                       "rectangle.grid.2x2",
                                       "plus.circle.fill",
                                       "sparkles",
                                       "iphone",
                                       "arrow.up.right",
                                       "gear",
                                       "chevron.down" };
    // Pins the row count so a new feature row whose icon is missing from the catalogue cannot slip
    // past this list.
    ASSERT_EQ(emptyStateFeatureRows().size(), 3u);
    for (const EmptyStateFeatureRow &row : emptyStateFeatureRows())
        symbols.push_back(row.icon);
    for (const std::string &name : symbols)
        EXPECT_TRUE(SymbolCatalog::contains(name)) << name;
}

// Records what the chrome asks the desktop to open.
class UrlSink : public QObject
{
    Q_OBJECT

public:
    // Routes QDesktopServices::openUrl for both web schemes to the open slot, which is named by
    // string and must match the slot below.
    UrlSink()
    {
        for (const char *scheme : { "http", "https" })
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregisters so later tests never reach a destroyed sink.
    ~UrlSink() override
    {
        for (const char *scheme : { "http", "https" })
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

// SetUp builds the engine manager first, then a SettingsManager handed the fixture's defaults and
// secrets plus the fakes below; members are destroyed in reverse order, so settings goes before
// the fakes it was given.
class MainWindowChromeTest : public PullEngineFixture
{
protected:
    void SetUp() override
    {
        makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    std::unique_ptr<SettingsManager> settings;
    FakeUpdateChecker updater;
    AppNotificationCenter center;
};

// Banner on top, stretch, footer at the bottom, with zero margins so the banner spans the window
// and pixel (2, 2) falls on it; the test walks signed out, signed in, session expired, then
// cleared.
TEST_F(MainWindowChromeTest, BannerAndDotFollowSignInAndSessionAndTheBannerOpensSettings)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *banner = new SessionExpiredBanner(*settings, center, &window);
    column->addWidget(banner);
    column->addStretch();
    auto *footer = new MainWindowFooter(*settings, updater, {}, &window);
    column->addWidget(footer);
    window.resize(450, 200);
    window.show();

    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(footer->model().statusDot, SystemColor::gray);

    // Saving a token signs in while the session flag is still valid, hence green.
    settings->saveAPIToken("token");
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(footer->model().statusDot, SystemColor::green);

    settings->setIsSessionValid(false);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(footer->model().statusDot, SystemColor::orange);
    EXPECT_EQ(banner->text(), QStringLiteral("Session expired \u2014 sign in to sync"));
    EXPECT_EQ(banner->width(), window.width());

    int opened = 0;
    QObject context;
    // Counts each openSettingsNotification; the banner click must post exactly one.
    center.observe(openSettingsNotification, &context, [&](const QVariantMap &) { ++opened; });
    clickAt(banner, centre(banner));
    EXPECT_EQ(opened, 1);

    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(artefact("MainWindowChrome-expired.png")));
    // Red beating blue by more than 10 checks for an orange wash without fixing an exact colour.
    const QColor tint = shot.pixelColor(2, 2);
    EXPECT_GT(tint.red(), tint.blue() + 10) << "orange wash behind the banner";

    settings->clearSession();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(footer->model().statusDot, SystemColor::gray);
}

TEST_F(MainWindowChromeTest, UpdateCapsuleShowsWhileAnUpdateIsAvailableAndChecksAgain)
{
    // The feed announces 9.0.0 against an installed 0.1.0, so a check finds an update.
    FixtureHTTPServer feed([](const FixtureRequest &) {
        return FixtureResponse::json(200, R"({"version":"9.0.0","url":"https://example.org/r/9.0.0"})");
    });
    ASSERT_TRUE(feed.start());
    UpdaterManager withFeed(feed.url("/feed.json"), "0.1.0", session);
    MainWindowFooter footer(*settings, withFeed, {});
    footer.resize(450, 40);
    footer.show();
    EXPECT_FALSE(footer.updateButton()->isVisible());
    EXPECT_TRUE(footer.versionButton()->isVisible());

    withFeed.checkForUpdates();
    // The check is asynchronous, so the test polls rather than reading the flag at once.
    ASSERT_TRUE(test::waitUntil([&] { return withFeed.isUpdateAvailable(); }));
    EXPECT_TRUE(footer.model().showsUpdateButton);
    ASSERT_TRUE(footer.updateButton()->isVisible());
    EXPECT_GT(footer.updateButton()->x(), footer.versionButton()->x());
    EXPECT_TRUE(footer.grab().save(artefact("MainWindowChrome-footer-update.png")));

    // The capsule starts a fresh check: canCheckForUpdates drops to false while it runs and must
    // come back once it finishes.
    footer.updateButton()->click();
    EXPECT_FALSE(withFeed.canCheckForUpdates()) << "a check is running";
    ASSERT_TRUE(test::waitUntil([&] { return withFeed.canCheckForUpdates(); }));
}

TEST_F(MainWindowChromeTest, HideAndSettingsActOnTheAdoptedWindowOnly)
{
    // The tray controller the footer's buttons act on, once there is one.
    StatusBarManager *tray = nullptr;
    // The lambdas capture tray by reference, so pointing tray at a manager later changes what the
    // already-built footer calls.
    MainWindowFooter::Actions actions;
    actions.hideWindow = [&] {
        if (tray)
            tray->hideMainWindow();
    };
    actions.hideWindowThenOpenSettings = [&] {
        if (tray)
            tray->hideWindowThenOpenSettings();
    };
    MainWindowFooter footer(*settings, updater, actions);
    footer.resize(450, 40);
    footer.show();
    QWidget mainWindow;
    mainWindow.resize(450, 500);

    // No tray controller, then a controller without an adopted window: nothing happens.
    footer.hideButton()->click();
    StatusBarManager bar(StatusBarManager::Services { *manager, *settings, updater, center });
    tray = &bar;
    footer.hideButton()->click();
    // Without setupWindow the manager has no window, so hiding leaves it reporting not visible.
    EXPECT_FALSE(bar.isWindowVisible());

    bar.setupWindow(&mainWindow);
    bar.showMainWindow();
    ASSERT_TRUE(mainWindow.isVisible());
    ASSERT_TRUE(bar.isWindowVisible());
    footer.hideButton()->click();
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_FALSE(bar.isWindowVisible());

    int opened = 0;
    QObject context;
    center.observe(openSettingsNotification, &context, [&](const QVariantMap &) { ++opened; });
    bar.showMainWindow();
    // Only the label takes the click; its padding does not.
    clickAt(footer.settingsButton(), QPoint(3, 3));
    EXPECT_TRUE(mainWindow.isVisible());
    // A click on the label hides the window and then opens settings; the notification arrives
    // later, hence waitUntil.
    clickAt(footer.settingsButton(), centre(footer.settingsButton()));
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return opened == 1; }));
}

TEST_F(MainWindowChromeTest, EmptyStateButtons)
{
    UrlSink urls;
    // What the main window's list hands the welcome: the engine's samples.
    EmptyStateView empty(ContentView::PullActions::on(*manager).loadSampleCards);
    MainWindowFooter footer(*settings, updater, {});
    int addRequests = 0;
    empty.setOnAddCard([&] { ++addRequests; });
    empty.resize(450, 480);
    empty.show();

    empty.addCardButton()->click();
    EXPECT_EQ(addRequests, 1);
    // Add Card only runs the callback; no card is created.
    EXPECT_TRUE(manager->cardConfigs().empty());

    // This build configures no website or store page: the version opens nothing, and the
    // welcome offers no link to the phone app.
    footer.versionButton()->click();
    EXPECT_TRUE(urls.opened.isEmpty());
    EXPECT_EQ(empty.phoneAppLink(), nullptr);
    EXPECT_EQ(footer.hideButton()->cursor().shape(), Qt::PointingHandCursor);

    const QImage shot = empty.grab().toImage();
    EXPECT_TRUE(shot.save(artefact("MainWindowChrome-empty.png")));

    empty.loadSampleCardsButton()->click();
    std::vector<std::string> names;
    for (const CardConfig &c : manager->cardConfigs())
        names.push_back(c.name);
    // This build has no samples address: only the script cards, none that can only fail.
    EXPECT_EQ(names, (std::vector<std::string> { "Disk", "System" }));
    // Every sample card must reach settled before the test ends.
    for (const CardConfig &c : manager->cardConfigs())
        ASSERT_TRUE(settled(c.id)) << c.name;
}

} // namespace
} // namespace quillpane

#include "MainWindowChrome_test.moc"
