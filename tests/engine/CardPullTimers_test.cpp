/*
 * Checks when the pull engine schedules HTTP refreshes: how configured intervals are bounded, when
 * timers are made or dropped as cards change, and how network changes and start-up trigger
 * fetches. Tests move time only through the fake scheduler and count the requests the fixture
 * server recorded per URL path.
 */
#include "PullEngineFixture.h"

#include "model/records/OAuth2Config.h"
#include "platform/SecretStore.h"

#include <cmath>
#include <limits>

namespace quillpane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class CardPullTimersTest : public PullEngineFixture
{
protected:
    void SetUp() override { makeManager(); }

    // Counts requests whose path matches the card's URL path, so several cards on one server can
    // be told apart; the query is not compared.
    int requestsFor(const CardConfig &card) const
    {
        const QByteArray path = QUrl(QString::fromStdString(card.url)).path().toUtf8();
        int n = 0;
        for (const FixtureRequest &r : server.requests)
            n += r.path() == path ? 1 : 0;
        return n;
    }
};

// Values below 30 seconds, including zero, negatives, NaN and negative infinity, become 30 s.
// Fractions survive at millisecond precision (45.5 becomes 45500 ms), and infinity or very large
// values are capped at kMaximumInterval.
TEST(RefreshIntervalTest, IntervalsAreKeptWithinTimerBounds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double seconds;
        milliseconds expected;
    } cases[] = {
        { 300, seconds(300) },
        { 30, seconds(30) },
        { 45.5, milliseconds(45500) },
        { 10, seconds(30) },
        { 0, seconds(30) },
        { -60, seconds(30) },
        { std::nan(""), seconds(30) },
        { -inf, seconds(30) },
        { inf, CardPullEngine::kMaximumInterval },
        { 1e12, CardPullEngine::kMaximumInterval },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CardPullEngine::timerInterval(c.seconds), c.expected);
    }
}

TEST_F(CardPullTimersTest, AddingAnHttpCardStartsAFetchAndATimer)
{
    CardConfig card = httpCard("Status", "/status");
    card.refreshInterval = 300;
    manager->addCard(card);
    // Adding starts the fetch synchronously, so the card is already loading before any event is
    // processed.
    EXPECT_TRUE(state(card.id).isLoading);
    ASSERT_TRUE(settled(card.id));
    EXPECT_EQ(requestsFor(card), 1);
    EXPECT_EQ(engine->timerInterval(card.id), seconds(300));

    // At 299 s there is no second request; one more second reaches 300 s after the timer was made
    // and fires it.
    scheduler.advance(seconds(299));
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsFor(card), 1);
    ASSERT_TRUE(refreshed(card.id, [&] { scheduler.advance(seconds(1)); }));
    EXPECT_EQ(requestsFor(card), 2);
    // The timer keeps repeating on the same period.
    ASSERT_TRUE(refreshed(card.id, [&] { scheduler.advance(seconds(300)); }));
    EXPECT_EQ(requestsFor(card), 3);

    // A too-short interval is raised rather than firing without pause.
    CardConfig rapid = httpCard("Rapid", "/rapid");
    rapid.refreshInterval = 0;
    manager->addCard(rapid);
    ASSERT_TRUE(settled(rapid.id));
    // An interval of 0 is raised to the 30-second floor.
    EXPECT_EQ(engine->timerInterval(rapid.id), seconds(30));
}

TEST_F(CardPullTimersTest, TurningAnHttpCardIntoAPushCardDropsItsTimerAndKeepsItsData)
{
    reply = [](const FixtureRequest &) {
        return FixtureResponse::text(200, "last words");
    };
    CardConfig card = httpCard("Switch");
    manager->addCard(card);
    ASSERT_TRUE(settled(card.id));
    ASSERT_TRUE(engine->hasTimer(card.id));

    // Same id with the source switched to push: the timer goes away, the last fetched result
    // stays, and an hour of scheduler time brings no further requests.
    CardConfig push = card;
    push.source = CardSource::push("switch");
    manager->updateCard(push);
    EXPECT_FALSE(engine->hasTimer(card.id));
    EXPECT_EQ(state(card.id).result.toJson(), CardFetchResult::simple("last words").toJson());
    scheduler.advance(seconds(3600));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests.size(), 1);

    // Push and file cards never get timers.
    CardConfig file = httpCard("File");
    file.source = CardSource::pull(PullMode::file);
    // The watched file does not exist; the only check is that neither kind of timer is made.
    file.fileWatchPath = (home.path() + "/missing.json").toStdString();
    manager->addCard(file);
    EXPECT_FALSE(engine->hasTimer(file.id));
    EXPECT_FALSE(engine->hasScriptTimer(file.id));
}

TEST_F(CardPullTimersTest, DeletedOAuth2CardLosesItsClientSecretAfterTheUndoWindow)
{
    CardConfig card = httpCard("OAuth");
    card.authType = AuthType::oauth2;
    card.oauth2Config =
        OAuth2Config { server.url("/token").toStdString(), "client", std::nullopt, std::nullopt };
    oauth2.saveClientSecret("s3cret", card.id);
    manager->addCard(card);
    ASSERT_TRUE(settled(card.id));
    // The secret's store key: the OAuth2 service name paired with the card's client-secret
    // account.
    const auto key = std::make_pair(std::string(keychain::kOAuth2Service),
                                    OAuth2TokenManager::clientSecretAccount(card.id));
    ASSERT_EQ(secrets.items.count(key), 1u);

    manager->deleteCard(card);
    EXPECT_FALSE(engine->hasTimer(card.id));
    // 29 s after deletion the secret is still there so the card can be restored; at 30 s it is
    // removed.
    scheduler.advance(seconds(29));
    EXPECT_EQ(secrets.items.count(key), 1u) << "still restorable";
    scheduler.advance(seconds(1));
    EXPECT_EQ(secrets.items.count(key), 0u);
    EXPECT_FALSE(oauth2.loadClientSecret(card.id));
}

TEST_F(CardPullTimersTest, ComingBackOnlineRefreshesEveryCardOnce)
{
    CardConfig card = httpCard("Net");
    manager->addCard(card);
    ASSERT_TRUE(settled(card.id));

    manager->networkPathChanged(true); // first report while online: nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests.size(), 1);

    // Once offline, a refresh records an offline error without sending a request.
    manager->networkPathChanged(false);
    EXPECT_FALSE(manager->isOnline());
    ASSERT_TRUE(refreshed(card.id, [&] { manager->refreshCard(card.id); }));
    EXPECT_EQ(state(card.id).currentError->type, CardErrorType::offline);
    EXPECT_EQ(server.requests.size(), 1);

    // Coming back online refreshes the card: one more request is sent and the stale flag is
    // cleared.
    ASSERT_TRUE(refreshed(card.id, [&] { manager->networkPathChanged(true); }));
    EXPECT_TRUE(manager->isOnline());
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_FALSE(state(card.id).isStale);

    // A repeated online report is not a change of state, so nothing is fetched.
    manager->networkPathChanged(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(CardPullTimersTest, StartUpFetchesHttpCardsOneAfterAnotherThenRunsScripts)
{
    CardConfig first = httpCard("First", "/first");
    CardConfig second = httpCard("Second", "/second");
    CardConfig script = scriptCard("Script", "echo ran");
    CardConfig push = httpCard("Push");
    push.source = CardSource::push("p");
    // Stored in the mixed order first, script, push, second, to show that HTTP cards are fetched
    // in list order and the push card is skipped.
    defaults.setValue(CardManager::kConfigsKey,
                      toJson(std::vector<CardConfig> { first, script, push, second }));

    bool firstDoneBeforeSecond = false;
    // When /second arrives, records whether /first has already finished successfully; /first is
    // delayed 200 ms, so parallel fetching would leave this false.
    reply = [&](const FixtureRequest &r) {
        if (r.path() == "/second")
            firstDoneBeforeSecond = !state(first.id).isLoading && state(first.id).result.isSuccessful();
        FixtureResponse response = FixtureResponse::text(200, r.path());
        response.delayMs = r.path() == "/first" ? 200 : 0;
        return response;
    };
    makeManager(false);
    // The refresh timers exist at once; nothing is fetched or run before the event loop turns.
    EXPECT_TRUE(engine->hasTimer(first.id));
    EXPECT_TRUE(engine->hasTimer(second.id));
    EXPECT_FALSE(engine->hasTimer(script.id));
    EXPECT_TRUE(server.requests.isEmpty());

    // Advancing by zero lets the queued start-up work run.
    scheduler.advance(milliseconds(0));
    ASSERT_TRUE(settled(first.id));
    ASSERT_TRUE(settled(second.id));
    ASSERT_TRUE(settled(script.id));
    EXPECT_TRUE(firstDoneBeforeSecond);
    // Only two requests: the push card fetches nothing and the script runs locally.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].path(), "/first");
    EXPECT_EQ(state(script.id).result.toJson(), CardFetchResult::simple("ran").toJson());
    EXPECT_FALSE(engine->hasScriptTimer(script.id)) << "no interval: one run at start only";

    // The timers fire one interval (300 s) after they were made, not at once.
    scheduler.advance(seconds(299));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests.size(), 2);
}

} // namespace
} // namespace quillpane
