/*
 * Tests the version comparison and release feed parsing that UpdaterManager relies on, then its
 * check cycle against a local HTTP server. The server's status and feed are captured by reference,
 * so the test changes the answer between checks. Counter records signal emissions, and
 * test::waitUntil waits for them. The results show one check at a time, a found update kept across
 * a failed check, and that update cleared once the feed offers nothing newer.
 */
#include "app/UpdaterManager.h"

#include "support/EventLoop.h"
#include "fakes/FixtureHTTPServer.h"
#include "sources/SecureURLSession.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// Counts emissions of one signal.
struct Counter
{
    int count = 0;
    // The manager is the connection's context, so the connection ends with the manager. The lambda
    // captures this, so the Counter must outlive any emission.
    template<typename Signal> Counter(UpdaterManager &m, Signal signal)
    {
        QObject::connect(&m, signal, &m, [this] { ++count; });
    }
};

TEST(UpdaterVersionTest, CompareVersions)
{
    struct Case
    {
        const char *a;
        const char *b;
        std::optional<int> order;
    };
    // compareVersions returns a negative, zero or positive order, or none. Components compare as
    // numbers (2 < 10), a missing component equals zero, a leading "v" is ignored, and a
    // pre-release sorts before its release. Empty components, words or empty text give no order.
    const Case cases[] = {
        { "1.2.0", "1.10.0", -1 }, // numeric, not text order
        { "1.2", "1.2.0", 0 },       { "v2.0.1", "2.0.0", 1 },        { "1.2.0-beta", "1.2.0", -1 },
        { "0.1.0", "0.1.0", 0 },     { "1..2", "1.2", std::nullopt }, { "latest", "1.0", std::nullopt },
        { "", "1.0", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(c.a, c.b), c.order);
    }
}

TEST(UpdaterVersionTest, FeedNeedsVersionAndHttpsPage)
{
    std::string error;
    const auto ok = parseReleaseFeed(R"({"version":"1.4.0","url":"https://example.org/r/1.4.0"})", &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->version, "1.4.0");
    EXPECT_EQ(ok->releasePage.toString(), "https://example.org/r/1.4.0");

    // The rejected feeds are a file URL, a plain http URL, a missing url, a version that is not a
    // version, a non-object document and invalid JSON.
    for (const char *bad : { R"({"version":"1.4.0","url":"file:///tmp/x"})",
                             R"({"version":"1.4.0","url":"http://example.org/"})", R"({"version":"1.4.0"})",
                             R"({"version":"soon","url":"https://example.org/"})", R"([1])", "not json" }) {
        SCOPED_TRACE(bad);
        // Clearing the error before each case proves that this case wrote its own message.
        error.clear();
        EXPECT_FALSE(parseReleaseFeed(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(UpdaterManagerTest, WithoutFeedNoCheckStarts)
{
    SecureURLSession session;
    UpdaterManager manager(QString(), "0.1.0", session);
    // Without a feed URL, checkForUpdates does nothing: it records no check and emits no
    // checkFailed.
    EXPECT_FALSE(manager.canCheckForUpdates());
    Counter failed(manager, &UpdaterManager::checkFailed);
    manager.checkForUpdates();
    EXPECT_FALSE(manager.lastUpdateCheck());
    EXPECT_EQ(failed.count, 0);
}

TEST(UpdaterManagerTest, FoundThenNotFound)
{
    QByteArray feed = R"({"version":"0.2.0","url":"https://example.org/releases/0.2.0"})";
    int status = 200;
    FixtureHTTPServer server([&](const FixtureRequest &) { return FixtureResponse::json(status, feed); });
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    UpdaterManager manager(server.url("/feed.json"), "0.1.0", session);
    ASSERT_TRUE(manager.canCheckForUpdates());
    EXPECT_FALSE(manager.lastUpdateCheck());

    Counter found(manager, &UpdaterManager::updateFound);
    manager.checkForUpdates();
    // canCheckForUpdates is false while a request is in flight and true again once it ends.
    EXPECT_FALSE(manager.canCheckForUpdates()); // one check at a time
    ASSERT_TRUE(test::waitUntil([&] { return found.count == 1; }));
    EXPECT_TRUE(manager.canCheckForUpdates());
    EXPECT_TRUE(manager.isUpdateAvailable());
    EXPECT_EQ(manager.availableVersion(), "0.2.0");
    EXPECT_EQ(manager.releasePage().toString(), "https://example.org/releases/0.2.0");
    EXPECT_TRUE(manager.lastUpdateCheck());

    // A broken answer leaves what was found.
    status = 500;
    Counter failed(manager, &UpdaterManager::checkFailed);
    manager.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return failed.count == 1; }));
    EXPECT_TRUE(manager.isUpdateAvailable());

    status = 200;
    // A feed version equal to the installed 0.1.0 means no update, and the stored version and
    // release page are cleared.
    feed = R"({"version":"0.1.0","url":"https://example.org/releases/0.1.0"})";
    Counter none(manager, &UpdaterManager::noUpdateFound);
    manager.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return none.count == 1; }));
    EXPECT_FALSE(manager.isUpdateAvailable());
    EXPECT_FALSE(manager.availableVersion());
    EXPECT_TRUE(manager.releasePage().isEmpty());
}

} // namespace
} // namespace quillpane
