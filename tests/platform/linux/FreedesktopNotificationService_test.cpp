/*
 * Tests the desktop notification service over D-Bus. The pure mappings requestForPush and
 * notifyCallFor are checked directly. The fixture opens a second session-bus connection that
 * exports FakeNotificationServer under the notification service's name and path, so the service's
 * calls reach the fake, and the fake's ActionInvoked and NotificationClosed signals come back as
 * clicks and closes. A click reaches a FakeUrlOpener that only records asks, and an
 * AppNotificationCenter observer that records card ids. The last test starts private buses to show
 * how availability depends on a running or activatable server.
 */
#include "platform/linux/FreedesktopNotificationService.h"

#include "fakes/FakeNotificationServer.h"
#include "fakes/FakeUrlOpener.h"
#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"
#include "platform/AppNotificationCenter.h"
#include "platform/RemoteNotificationHandler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillpane;

namespace {

class NotificationServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a session bus nothing here can run, so every test of the fixture is skipped.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        // A separate named connection plays the server, so the service talks to it over the bus as
        // it would to a real one.
        m_serverBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-notification-server")));
        ASSERT_TRUE(m_serverBus->isConnected());
        service = std::make_unique<FreedesktopNotificationService>(QDBusConnection::sessionBus(), center);
        // Asks are recorded and never answered, so a link that needs a question is never opened in
        // these tests.
        urlOpener.setAsk([this](const QUrl &url, std::function<void(bool)>) { asked.push_back(url); });
        service->setUrlOpener(&urlOpener);
        // Each card open that a click posts to the center lands in openedCards as the card id from
        // the posted info.
        center.observe(
            openCardFromNotification, &m_observerContext, [this](const QVariantMap &info) {
                openedCards.push_back(info.value(userInfoKey::cardId).toString());
            });
    }

    void TearDown() override
    {
        service.reset();
        if (m_serverBus) {
            // Drops the export and the name, so the next test's startServer can claim them again
            // on the shared session bus.
            m_serverBus->unregisterObject(FreedesktopNotificationService::kObjectPath);
            m_serverBus->unregisterService(FreedesktopNotificationService::kServiceName);
            // The fake goes while its connection is still open: Qt's D-Bus thread then lets go
            // of it before the destructor goes on. Closing the connection first would let that
            // thread tear the connection down, and look at the fake, while it is being deleted.
            m_server.reset();
            m_serverBus.reset();
            // Removes the named connection from Qt's registry, so the next SetUp connects under
            // the same name afresh.
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
        }
    }

    // Skips the test when a real server already owns the name.
    bool startServer()
    {
        // False when the path is already exported or the name is taken. The tests skip on false.
        if (!m_serverBus->registerObject(FreedesktopNotificationService::kObjectPath, &server,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
            return false;
        return m_serverBus->registerService(FreedesktopNotificationService::kServiceName);
    }

    NotificationService::AuthorizationStatus status()
    {
        // Gives notDetermined if no answer came in time, after the EXPECT above has already
        // failed.
        std::optional<NotificationService::AuthorizationStatus> answer;
        service->authorizationStatus([&](auto s) { answer = s; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(NotificationService::AuthorizationStatus::notDetermined);
    }

    // Sends and waits until the service holds the id the server answered with, which a click
    // refers to.
    void sendAndWait(const PushNotification &n)
    {
        const std::size_t before = server.received.size();
        const std::size_t shown = service->shownCount();
        service->send(n);
        // Waits for both the server to have the call and the service to have recorded the shown
        // notification. A click sent before the second could find no id to match.
        ASSERT_TRUE(test::waitUntil([&] { return server.received.size() > before && service->shownCount() > shown; }));
    }

    // The server's signals arrive in the order it sent them: once the service has taken in a
    // close sent after them, it has handled them all.
    void settleAfter(uint shownId)
    {
        const std::size_t shown = service->shownCount();
        // Sent after any earlier signal, so the drop in shownCount shows that those were handled
        // too.
        emit server.NotificationClosed(shownId, 1);
        ASSERT_TRUE(test::waitUntil([&] { return service->shownCount() < shown; }));
    }

    // Owned so that TearDown can end it before its bus connection; valid until then.
    std::unique_ptr<FakeNotificationServer> m_server = std::make_unique<FakeNotificationServer>();
    FakeNotificationServer &server = *m_server;
    AppNotificationCenter center;
    std::unique_ptr<FreedesktopNotificationService> service;
    FakeUrlOpener urlOpener;
    std::vector<QUrl> asked;
    std::vector<QString> openedCards;

private:
    // Null when SetUp skipped before connecting, which is why TearDown checks it.
    std::unique_ptr<QDBusConnection> m_serverBus;
    // Context object for the observer registration, living as long as the fixture.
    QObject m_observerContext;
};

TEST(NotifyMapping, RequestForPushTitleSoundAndAction)
{
    struct Case
    {
        const char *name;
        PushNotification push;
        std::string title;
        std::optional<std::string> sound;
        bool hasAction;
    };
    // Builds a notification titled Build with body done, and lets each case change one field.
    auto push = [](auto change) {
        PushNotification n;
        n.title = "Build";
        n.body = "done";
        change(n);
        return n;
    };
    // An emoji goes before the title with a space. A sound named default in any letter case is
    // dropped, while another name is kept. A link or a card adds an actionID equal to the
    // identifier, which a click later refers to.
    const Case cases[] = {
        { "plain", push([](auto &) {}), "Build", std::nullopt, false },
        { "emoji", push([](auto &n) { n.emoji = "\xF0\x9F\x9A\x80"; }), "\xF0\x9F\x9A\x80 Build",
          std::nullopt, false },
        { "default sound", push([](auto &n) { n.sound = "DeFault"; }), "Build", std::nullopt, false },
        { "named sound", push([](auto &n) { n.sound = "Ping"; }), "Build", "Ping", false },
        { "link", push([](auto &n) { n.openURL = "https://example.com"; }), "Build", std::nullopt, true },
        { "card", push([](auto &n) { n.openCard = "c1"; }), "Build", std::nullopt, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = requestForPush(c.push, "ID-1");
        EXPECT_EQ(request.identifier, "ID-1");
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.body, "done");
        EXPECT_EQ(request.sound, c.sound);
        EXPECT_EQ(request.userInfo.count("actionID") == 1, c.hasAction);
        if (c.hasAction) {
            EXPECT_EQ(request.userInfo.at("actionID"), "ID-1");
        }
    }
}

TEST(NotifyMapping, NotifyArgumentsAndHints)
{
    NotificationService::Request request;
    request.title = "A <b>title</b>";
    request.subtitle = "sub & more";
    request.body = "<i>x</i>";

    // With the third argument true, the subtitle and body are joined by a newline and &, < and >
    // are escaped. With it false, the same text passes as it is. The summary is never escaped.
    NotifyCall call = notifyCallFor(request, {}, true);
    EXPECT_EQ(call.appName, "Quillpane");
    EXPECT_EQ(call.summary, "A <b>title</b>"); // the summary is never markup
    EXPECT_EQ(call.body, "sub &amp; more\n&lt;i&gt;x&lt;/i&gt;");
    EXPECT_TRUE(call.actions.isEmpty());
    // The desktop ties the notification to the installed entry and its icon.
    EXPECT_EQ(call.appIcon, "com.quillpane.Quillpane");
    EXPECT_EQ(call.hints, (QVariantMap { { "desktop-entry", "com.quillpane.Quillpane" } }));
    // -1 leaves the timeout to the server, as the notification spec defines it.
    EXPECT_EQ(call.expireTimeout, -1);

    call = notifyCallFor(request, {}, false);
    EXPECT_EQ(call.body, "sub & more\n<i>x</i>");

    request.sound = "Ping";
    request.userInfo["actionID"] = "ID";
    // The second argument's path goes out as a percent-encoded file URL in image-path. An actionID
    // in userInfo adds the default/Open action pair.
    call = notifyCallFor(request, { QStringLiteral("/tmp/a b.png"), true }, false);
    EXPECT_EQ(call.actions, (QStringList { "default", "Open" }));
    EXPECT_EQ(call.hints.value("sound-name").toString(), "Ping");
    EXPECT_FALSE(call.hints.contains("suppress-sound")); // a named sound wins
    EXPECT_EQ(call.hints.value("image-path").toString(), "file:///tmp/a%20b.png");

    request.sound.reset();
    // With no named sound, the flag set true yields suppress-sound. When a sound is named, it is
    // sent instead.
    call = notifyCallFor(request, { std::nullopt, true }, false);
    EXPECT_EQ(call.hints.value("suppress-sound").toBool(), true);
    EXPECT_FALSE(call.hints.contains("sound-name"));
}

TEST_F(NotificationServerTest, AuthorisedOnlyWhileTheServerNameHasAnOwner)
{
    // With a real server on the bus, the name could not be owned and the first check would not see
    // denied.
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
            FreedesktopNotificationService::kServiceName))
        GTEST_SKIP() << "a notification server already runs on this bus";
    // Denied before the fake owns the name and authorized after. requestAuthorization then grants
    // as well.
    EXPECT_EQ(status(), NotificationService::AuthorizationStatus::denied);
    ASSERT_TRUE(startServer());
    EXPECT_EQ(status(), NotificationService::AuthorizationStatus::authorized);
    std::optional<bool> granted;
    service->requestAuthorization([&](bool g, const NotificationService::Error &) { granted = g; });
    ASSERT_TRUE(test::waitUntil([&] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);
}

TEST_F(NotificationServerTest, SendReachesTheServerWithMappedArguments)
{
    if (!startServer())
        GTEST_SKIP() << "cannot own the notification server name";
    PushNotification n;
    n.title = "Deploy";
    n.emoji = "\xF0\x9F\x9A\x80";
    // The text 1 < 2 checks the escaping on the way to the server.
    n.body = "1 < 2";
    n.sound = "Ping";
    sendAndWait(n);
    const ReceivedNotify &got = server.received.back();
    EXPECT_EQ(got.appName, "Quillpane");
    EXPECT_EQ(got.appIcon, "com.quillpane.Quillpane");
    EXPECT_EQ(got.hints.value("desktop-entry").toString(), "com.quillpane.Quillpane");
    EXPECT_EQ(got.summary, QString::fromUtf8("\xF0\x9F\x9A\x80 Deploy"));
    EXPECT_EQ(got.body, "1 &lt; 2"); // the server reads markup
    EXPECT_TRUE(got.actions.isEmpty());
    EXPECT_EQ(got.hints.value("sound-name").toString(), "Ping");
    // With no link and no card there is nothing for a click to do, so nothing is pending.
    EXPECT_EQ(service->pendingActionCount(), 0u);

    n.sound.reset();
    // Adding a card gives the notification an action and one pending entry. With the sound gone,
    // suppress-sound is sent.
    n.openCard = "card-1";
    sendAndWait(n);
    EXPECT_EQ(server.received.back().actions, (QStringList { "default", "Open" }));
    EXPECT_TRUE(server.received.back().hints.value("suppress-sound").toBool());
    EXPECT_EQ(service->pendingActionCount(), 1u);
}

TEST_F(NotificationServerTest, ClickOpensLinkAndCardOnce)
{
    if (!startServer())
        GTEST_SKIP() << "cannot own the notification server name";
    PushNotification n;
    n.title = "PR";
    n.openURL = "https://example.com/pr/1";
    n.openCard = "card-7";
    sendAndWait(n);
    // The id is the count of Notify calls the fake has received plus 100, which is the id the fake
    // answered this one with.
    const uint id = static_cast<uint>(server.received.size()) + 100;

    emit server.ActionInvoked(id, QStringLiteral("default"));
    ASSERT_TRUE(test::waitUntil([&] { return !openedCards.empty(); }));
    EXPECT_EQ(urlOpener.opened, std::vector<QUrl> { QUrl("https://example.com/pr/1") });
    EXPECT_EQ(openedCards, std::vector<QString> { "card-7" });
    EXPECT_EQ(service->pendingActionCount(), 0u);

    // A second click on the same id must open nothing more. settleAfter sends a close behind it,
    // so the counts are checked only once that click was handled.
    emit server.ActionInvoked(id, QStringLiteral("default"));
    settleAfter(id);
    EXPECT_EQ(urlOpener.opened.size(), 1u);
    EXPECT_EQ(openedCards.size(), 1u);
}

TEST_F(NotificationServerTest, ClickHandsTheUserInfoToTheRemoteNotificationHandler)
{
    if (!startServer())
        GTEST_SKIP() << "cannot own the notification server name";
    // Records every userInfo the service hands over on a click.
    struct Recording : RemoteNotificationHandler
    {
        void handleRemoteNotification(const Json &userInfo) override { seen.push_back(userInfo); }
        std::vector<Json> seen;
    } handler;
    service->setRemoteNotificationHandler(&handler);
    NotificationService::Request request;
    request.identifier = "r";
    request.title = "t";
    // The actionID makes the notification clickable. The whole map is what the handler receives as
    // JSON.
    request.userInfo = { { "actionID", "ID" }, { "type", "metric_update" }, { "card", "c" } };
    bool delivered = false;
    service->add(request, [&](const NotificationService::Error &) { delivered = true; });
    ASSERT_TRUE(test::waitUntil([&] { return delivered; }));

    emit server.ActionInvoked(static_cast<uint>(server.received.size()) + 100, QStringLiteral("default"));
    ASSERT_TRUE(test::waitUntil([&] { return !handler.seen.empty(); }));
    // Compared as parsed JSON, so the key order does not matter.
    EXPECT_EQ(handler.seen[0], Json::parse(R"({"actionID":"ID","card":"c","type":"metric_update"})"));
    // Unset before handler leaves scope, so the service holds no pointer to it after the test.
    service->setRemoteNotificationHandler(nullptr);
}

// The link goes through the opener's rule: an invalid one is skipped, another scheme than the
// web's waits for the user's answer; the card opens in either case.
TEST_F(NotificationServerTest, ALinkFollowsTheOpenersRuleAndTheCardStillOpens)
{
    if (!startServer())
        GTEST_SKIP() << "cannot own the notification server name";
    const struct
    {
        const char *link;
        bool asks;
    } cases[] = { { "not a url", false }, { "file:///home/me/.local/share/applications/evil.desktop", true } };
    for (const auto &c : cases) {
        // Cleared on each pass, so every case checks only its own click.
        openedCards.clear();
        asked.clear();
        PushNotification n;
        n.title = "x";
        n.openURL = c.link;
        n.openCard = "c";
        sendAndWait(n);
        emit server.ActionInvoked(static_cast<uint>(server.received.size()) + 100, QStringLiteral("default"));
        ASSERT_TRUE(test::waitUntil([&] { return !openedCards.empty(); })) << c.link;
        EXPECT_TRUE(urlOpener.opened.empty()) << c.link;
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u) << c.link;
        if (c.asks) {
            EXPECT_EQ(asked[0], QUrl(QString::fromLatin1(c.link))) << c.link;
        }
    }
}

TEST_F(NotificationServerTest, ClosedDropsPendingActionAndTemporaryImage)
{
    if (!startServer())
        GTEST_SKIP() << "cannot own the notification server name";
    QTemporaryDir dir;
    const QString image = dir.filePath("icon.png");
    // Writes a real file for the symbol bell and nothing for any other, so the test can see the
    // service delete that file.
    service->setSymbolImageWriter([&](const QString &symbol) -> std::optional<QString> {
        if (symbol != "bell")
            return std::nullopt;
        QFile f(image);
        f.open(QIODevice::WriteOnly);
        f.write("png");
        return image;
    });
    PushNotification n;
    n.title = "x";
    n.icon = "bell";
    n.openCard = "c";
    sendAndWait(n);
    // The image reaches the server as a fully encoded file URL in image-path.
    EXPECT_EQ(server.received.back().hints.value("image-path").toString(),
              QUrl::fromLocalFile(image).toString(QUrl::FullyEncoded));
    const uint id = static_cast<uint>(server.received.size()) + 100;
    ASSERT_TRUE(QFile::exists(image));

    // Closing drops the pending action and deletes the image written for it.
    emit server.NotificationClosed(id, 1);
    ASSERT_TRUE(test::waitUntil([&] { return service->pendingActionCount() == 0; }));
    EXPECT_FALSE(QFile::exists(image));
    // This click refers to the closed id. Only "after" appearing below shows that it opened
    // nothing.
    emit server.ActionInvoked(id, QStringLiteral("default"));
    // A click on a notification shown after it is taken in after it.
    n.icon.reset();
    n.openCard = "after";
    sendAndWait(n);
    emit server.ActionInvoked(static_cast<uint>(server.received.size()) + 100, QStringLiteral("default"));
    ASSERT_TRUE(test::waitUntil([&] { return !openedCards.empty(); }));
    EXPECT_EQ(openedCards, std::vector<QString> { "after" });
}

TEST_F(NotificationServerTest, FailingNotifyReportsTheBusErrorText)
{
    if (!startServer())
        GTEST_SKIP() << "cannot own the notification server name";
    // The fake fails Notify with this text, and add must report exactly that text as its error.
    server.failWith = QStringLiteral("Too many notifications");
    NotificationService::Request request;
    request.identifier = "r";
    request.title = "t";
    std::optional<NotificationService::Error> result;
    service->add(request, [&](const NotificationService::Error &e) { result = e; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<std::string>("Too many notifications"));

    PushNotification n;
    n.title = "t";
    n.openCard = "c";
    service->send(n);
    // The pending entry exists as soon as send returns, and goes once the failed reply is handled.
    EXPECT_EQ(service->pendingActionCount(), 1u);
    EXPECT_TRUE(test::waitUntil([&] { return service->pendingActionCount() == 0; })); // nothing to click
}

// On a bus of its own: a server that D-Bus starts on demand counts before it first runs, one
// that runs counts, and with neither notifications are denied.
TEST(NotificationAvailability, OwnedOrActivatableServerIsAvailable)
{
    using Status = NotificationService::AuthorizationStatus;
    // Each status comes from a new center and service on the given connection.
    auto statusOn = [](QDBusConnection bus) {
        AppNotificationCenter center;
        FreedesktopNotificationService service(bus, center);
        std::optional<Status> answer;
        service.authorizationStatus([&](Status s) { answer = s; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(Status::notDetermined);
    };

    // A private dbus-daemon with no services on it. The test is skipped when none can be started.
    test::PrivateSessionBus empty;
    if (!empty.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    EXPECT_EQ(statusOn(empty.connect("client-empty")), Status::denied);
    // A running server, reached through GetServerInformation or its owned name.
    FakeNotificationServer server;
    QDBusConnection serverBus = empty.connect("server");
    // Only the slots are exported: this server's signals are not needed to answer whether it runs.
    ASSERT_TRUE(serverBus.registerObject(FreedesktopNotificationService::kObjectPath, &server,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService(FreedesktopNotificationService::kServiceName));
    EXPECT_EQ(statusOn(empty.connect("client-running")), Status::authorized);

    // Registers the name as activatable with /bin/false as its program. Being activatable is what
    // makes the status authorized here.
    const std::map<QString, QString> activatable {
        { QString::fromLatin1(FreedesktopNotificationService::kServiceName), QStringLiteral("/bin/false") }
    };
    test::PrivateSessionBus onDemand(activatable);
    ASSERT_TRUE(onDemand.isRunning());
    EXPECT_EQ(statusOn(onDemand.connect("client-on-demand")), Status::authorized);
}

} // namespace

