/*
 * Tests how CardManager stores its card list and credentials across restarts. Secrets go to the
 * keychain rather than the defaults document, and legacy lists that held secrets inline are moved
 * over once the keychain accepts them. An unreadable stored list is copied aside, and start-up
 * restores cached results before fetching in turn. Several tests let one manager go out of scope
 * and build another over the same store to see what a restart loads. JsonFileUserDefaults writes a
 * real file under the temp home, so the tests can scan the disk for secret text.
 */
#include "engine/CardManagerFixture.h"

#include "model/Json.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace std::chrono_literals;

namespace quillpane {
namespace {

using Calls = std::vector<std::string>;

class CardPersistenceTest : public CardManagerFixture
{
protected:
    QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CardPersistenceTest, CardsSurviveARestartWithTheirSecretsOnlyInTheKeychain)
{
    const QString file = home.path() + "/config/defaults.json";
    CardConfig basic = makeCard("basic");
    basic.authType = AuthType::basic;
    basic.basicUsername = "ann";
    basic.basicPassword = "pa:ss:word";
    basic.actionAuth = ActionAuthConfig { AuthType::bearer, std::nullopt, std::nullopt, "action-token" };
    CardConfig bearer = makeCard("bearer");
    bearer.authType = AuthType::bearer;
    bearer.bearerToken = "bearer-token";
    CardConfig actionBasic = makeCard("push", CardSource::push("p"));
    actionBasic.actionAuth = ActionAuthConfig { AuthType::basic, "act-user", "act-pass", std::nullopt };
    {
        JsonFileUserDefaults store(file);
        auto manager = makeManager(&store);
        for (const CardConfig &c : { basic, bearer, actionBasic })
            add(*manager, c);
        // After the adds, bearer is renamed through updateCard and the push card moves from index
        // 2 to the front, so the stored order is push, basic, bearer.
        bearer.name = "bearer renamed";
        manager->updateCard(bearer);
        manager->moveCard(2, 0);
    }
    const QByteArray text = readFile(file);
    // None of the secrets may appear in the file, not even the password's leading part, while the
    // auth type name is still written.
    for (const char *secret : { "ann", "pa:ss", "action-token", "bearer-token", "act-user", "act-pass" })
        EXPECT_FALSE(text.contains(secret)) << secret;
    EXPECT_TRUE(text.contains("Basic Auth"));
    // Basic credentials are stored as user and password joined by a colon, with the password's own
    // colons kept.
    EXPECT_EQ(secret("basic-" + basic.id.toString()), "ann:pa:ss:word");

    // Second session over the same file: the cards load in the moved order and equal the
    // originals, secrets included, so those came back from the keychain.
    JsonFileUserDefaults store(file);
    auto manager = makeManager(&store);
    ASSERT_EQ(manager->cardConfigs().size(), 3u);
    EXPECT_EQ(manager->cardConfigs()[0], actionBasic);
    EXPECT_EQ(manager->cardConfigs()[1], basic);
    EXPECT_EQ(manager->cardConfigs()[2], bearer);
    // The renamed card's state carries the updated config.
    EXPECT_EQ(manager->cardStates()[2].config, bearer);
}

TEST_F(CardPersistenceTest, LockedKeychainLeavesTheStoredSecretsAlone)
{
    CardConfig card = makeCard("A");
    card.authType = AuthType::bearer;
    card.bearerToken = "in-memory";
    // The first manager is a temporary that is gone before the lock; the manager built over the
    // locked keychain loads the card without its token.
    add(*makeManager(), card);
    secrets.locked = true;
    auto manager = makeManager();
    EXPECT_EQ(manager->cardConfigs()[0].bearerToken, std::nullopt);
}

// Legacy lists kept their secrets in the document itself.
class LegacySecretsTest : public CardPersistenceTest
{
protected:
    // Turns a current record into the legacy form, with a bearer token and a basic action login
    // written inline.
    Json legacyRecord(const CardConfig &c)
    {
        Json record = toJson(c);
        record["authType"] = "Bearer Token";
        record["bearerToken"] = "legacy-token";
        record["actionAuth"] =
            Json { { "authType", "Basic Auth" }, { "basicUsername", "u" }, { "basicPassword", "p" } };
        return record;
    }
};

TEST_F(LegacySecretsTest, MovesThemIntoTheKeychainAndRewritesTheList)
{
    const CardConfig plain = makeCard("plain");
    const CardConfig old = makeCard("old");
    // A plain record followed by a legacy one, written straight to the store before any manager
    // exists.
    defaults.setValue(CardManager::kConfigsKey, Json::array({ toJson(plain), legacyRecord(old) }));

    auto manager = makeManager();
    // Building the manager alone moves the secrets, under account names made of a kind prefix and
    // the card id.
    EXPECT_EQ(secret("bearer-" + old.id.toString()), "legacy-token");
    EXPECT_EQ(secret("action-basic-" + old.id.toString()), "u:p");
    // The rewritten list has neither the token nor any password field, yet the loaded configs
    // still hold both.
    const std::string stored = json::dump(*defaults.value(CardManager::kConfigsKey));
    EXPECT_EQ(stored.find("legacy-token"), std::string::npos);
    EXPECT_EQ(stored.find("basicPassword"), std::string::npos);
    EXPECT_EQ(manager->cardConfigs()[1].bearerToken, "legacy-token");
    EXPECT_EQ(manager->cardConfigs()[1].actionAuth->basicPassword, "p");
}

TEST_F(LegacySecretsTest, KeychainItemAlreadyThereWinsAndIsNotChanged)
{
    const CardConfig old = makeCard("old");
    secrets.save(keychain::kCredentialsService, "bearer-" + old.id.toString(), "keychain-token");
    secrets.save(keychain::kCredentialsService, "action-basic-" + old.id.toString(), "u:p");
    // Keychain write counters after seeding, so the test can show the migration wrote nothing.
    const int writes = secrets.adds + secrets.updates;
    defaults.setValue(CardManager::kConfigsKey, Json::array({ legacyRecord(old) }));

    auto manager = makeManager();
    // The keychain token is used in place of the token in the record.
    EXPECT_EQ(manager->cardConfigs()[0].bearerToken, "keychain-token");
    EXPECT_EQ(secrets.adds + secrets.updates, writes);
    EXPECT_EQ(secret("bearer-" + old.id.toString()), "keychain-token");
    // Every secret of the record is held by the keychain, so the list lets go of them.
    EXPECT_EQ(json::dump(*defaults.value(CardManager::kConfigsKey)).find("legacy-token"), std::string::npos);
}

TEST_F(LegacySecretsTest, FailedKeychainWriteKeepsTheStoredFormThroughLaterSaves)
{
    const CardConfig old = makeCard("old");
    const Json record = legacyRecord(old);
    defaults.setValue(CardManager::kConfigsKey, Json::array({ record }));
    // The next keychain write, the one the migration makes at start-up, fails, so the legacy
    // record must stay in the store unchanged.
    secrets.failNextWrite(SecretWriteResult::Outcome::AddFailed);

    auto manager = makeManager();
    EXPECT_EQ((*defaults.value(CardManager::kConfigsKey))[0], record);
    EXPECT_EQ(manager->cardConfigs()[0].bearerToken, "legacy-token");

    // A later save still carries the secrets the keychain has not taken...
    add(*manager, makeCard("new"));
    // An unrelated save still writes the token and the action password inline.
    std::string stored = json::dump(*defaults.value(CardManager::kConfigsKey));
    EXPECT_NE(stored.find("legacy-token"), std::string::npos);
    EXPECT_NE(stored.find("\"basicPassword\":\"p\""), std::string::npos);

    // ...until an edit stores them.
    CardConfig edited = manager->cardConfigs()[0];
    edited.name = "edited";
    manager->updateCard(edited);
    stored = json::dump(*defaults.value(CardManager::kConfigsKey));
    // Once the edit has put the secrets in the keychain, the list drops them.
    EXPECT_EQ(stored.find("legacy-token"), std::string::npos);
    EXPECT_EQ(secret("bearer-" + old.id.toString()), "legacy-token");
}

TEST_F(LegacySecretsTest, SecretsEnteredWhileTheKeychainRefusesNeverReachTheDisk)
{
    const QString file = home.path() + "/config/defaults.json";
    const CardConfig old = makeCard("old");
    {
        JsonFileUserDefaults seed(file);
        seed.setValue(CardManager::kConfigsKey, Json::array({ legacyRecord(old) }));
    }
    // From here on every keychain write is refused, both for the legacy secrets at start-up and
    // for new ones.
    secrets.refuseWrites = true;
    JsonFileUserDefaults store(file);
    auto manager = makeManager(&store);

    // New secrets by an edit of the legacy card and on a new card.
    CardConfig edited = manager->cardConfigs()[0];
    edited.bearerToken = "new-bearer-secret";
    edited.actionAuth->basicPassword = "new-action-secret";
    manager->updateCard(edited);
    CardConfig fresh = makeCard("fresh");
    fresh.authType = AuthType::basic;
    fresh.basicUsername = "fresh-user";
    fresh.basicPassword = "new-basic-secret";
    add(*manager, fresh);
    // Saves the fresh card once more, unchanged, so a further save must also leave its secret out.
    manager->updateCard(manager->cardConfigs()[1]);
    // The session still uses them.
    EXPECT_EQ(manager->cardConfigs()[0].bearerToken, "new-bearer-secret");
    EXPECT_EQ(manager->cardConfigs()[1].basicPassword, "new-basic-secret");

    bool sawLegacy = false;
    // Scans every file under the temp home, hidden and system files included, for the new secrets.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray text = readFile(path);
        for (const char *secret : { "new-bearer-secret", "new-action-secret", "new-basic-secret" })
            EXPECT_FALSE(text.contains(secret)) << secret << " in " << path.toStdString();
        sawLegacy = sawLegacy || text.contains("legacy-token");
    }
    // The legacy secrets stay where they were until the keychain takes them.
    EXPECT_TRUE(sawLegacy);
    // The stored legacy record still holds its original secrets, not the edited ones.
    const Json stored = (*store.value(CardManager::kConfigsKey))[0];
    EXPECT_EQ(stored["bearerToken"], "legacy-token");
    EXPECT_EQ(stored["actionAuth"]["basicPassword"], "p");
}

TEST_F(CardPersistenceTest, UnreadableStoredListIsCopiedAsideAndReplacedLater)
{
    // Three values that do not read as a card list: a string, a record without an id, and an
    // object in place of an array.
    const std::vector<Json> unreadable {
        Json("not a list"),
        Json::array({ Json { { "name", "no id" } } }),
        Json { { "cards", 1 } },
    };
    for (const Json &value : unreadable) {
        SCOPED_TRACE(json::dump(value));
        // Removing the config directory leaves each pass to find only its own copy.
        QDir(home.path() + "/config").removeRecursively();
        work.calls.clear();
        defaults.setValue(CardManager::kConfigsKey, value);

        auto manager = makeManager();
        // Runs the work queued for the current turn, which is when start-up fetches would begin.
        scheduler.advance(0ms);
        EXPECT_TRUE(manager->cardConfigs().empty());
        EXPECT_EQ(work.calls, (Calls { "monitor", "defaults" })); // no start-up fetches
        // The unreadable value is left in the store as it was.
        EXPECT_EQ(*defaults.value(CardManager::kConfigsKey), value);

        // The copy's name carries the fake clock's time, and exactly one copy must exist.
        const QStringList copies =
            QDir(home.path() + "/config")
                .entryList({ "cardConfigs.unreadable-20240101T000000Z.json" }, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        const QString copy = home.path() + "/config/" + copies[0];
        EXPECT_EQ(json::parse(readFile(copy).toStdString()), value);
        EXPECT_EQ(QFile::permissions(copy) & 0x0077, QFileDevice::Permissions());

        // The first save after start-up replaces the stored value with a list holding only the new
        // card.
        add(*manager, makeCard("A"));
        EXPECT_EQ(defaults.value(CardManager::kConfigsKey)->size(), 1u);
    }
}

TEST_F(CardPersistenceTest, StartUpRestoresThenFetchesInTurnThenWatchesAndRunsScripts)
{
    const CardConfig a = makeCard("A");
    const CardConfig s = makeCard("S", CardSource::pull(PullMode::script));
    const CardConfig b = makeCard("B");
    const CardConfig f = makeCard("F", CardSource::pull(PullMode::file));
    const CardConfig p = makeCard("P", CardSource::push("p"));
    // Two HTTP pulls, a script pull, a file pull and a push card, stored in this order.
    defaults.setValue(CardManager::kConfigsKey, toJson(std::vector<CardConfig> { a, s, b, f, p }));
    {
        // A separate cache over the same file writes entries for A and P, 25 and 23 hours old; the
        // test expects only A to come back stale.
        CardStateCache seed(scheduler, cache.filePath());
        seed.setEntry(a.id, CachedCardState { CardFetchResult::simple("cached A"), clock.now() - 25h });
        seed.setEntry(p.id, CachedCardState { CardFetchResult::simple("cached P"), clock.now() - 23h });
        seed.save();
    }

    for (bool persistOn : { true, false }) {
        SCOPED_TRACE(persistOn);
        // The same start-up runs with the persist flag on and then off; with it off, cached
        // results are not restored.
        persist = persistOn;
        work.calls.clear();
        auto manager = makeManager();
        // During construction only the monitor, the default install and the HTTP timers are
        // called, and A's result is still an error.
        EXPECT_EQ(work.calls, (Calls { "monitor", "defaults", "timer:A", "timer:B" }));
        EXPECT_TRUE(manager->cardStates()[0].result.asError());

        scheduler.advance(0ms);
        const CardState &stateA = manager->cardStates()[0];
        const CardState &stateP = manager->cardStates()[4];
        if (persistOn) {
            ASSERT_TRUE(stateA.result.asSimple());
            EXPECT_EQ(stateA.result.asSimple()->text, "cached A");
            EXPECT_TRUE(stateA.isStale);
            EXPECT_FALSE(stateA.isLoading);
            EXPECT_EQ(stateA.lastSuccessfulUpdate, clock.now() - 25h);
            // A restored result takes its last successful update from the cache time but leaves
            // lastUpdated empty.
            EXPECT_FALSE(stateA.lastUpdated);
            ASSERT_TRUE(stateP.result.asSimple());
            EXPECT_FALSE(stateP.isStale);
        } else {
            EXPECT_TRUE(stateA.result.asError());
            EXPECT_TRUE(stateP.result.isAwaitingPush());
        }
        // B waits for A's fetch; the watches and script runs come on the next turn.
        EXPECT_EQ(work.calls,
                  (Calls { "monitor", "defaults", "timer:A", "timer:B", "fetch:A", "watch:F", "scriptTimer:S",
                           "script:S" }));
        // Finishing A starts B's fetch, and finishing everything else starts no further fetch.
        work.finishNext(); // A
        EXPECT_EQ(work.calls.back(), "fetch:B");
        work.finishAll();
        EXPECT_EQ(work.calls.back(), "fetch:B");
    }
}

TEST_F(CardPersistenceTest, EmptyStoredListStillRunsTheStartUpTask)
{
    // An empty array is a readable list, so start-up runs with no cards and no states.
    defaults.setValue(CardManager::kConfigsKey, Json::array());
    auto manager = makeManager();
    scheduler.advance(0ms);
    EXPECT_TRUE(manager->cardConfigs().empty());
    EXPECT_TRUE(manager->cardStates().empty());
}

} // namespace
} // namespace quillpane
