/*
 * Tests how CardManager writes its cards to a JSON export document and reads such a document back
 * in merge or replace mode. Each test starts from the three cards SetUp adds, the first with basic
 * credentials, so exports and imports are checked against a known list. The export checks cover
 * key order, indentation, and which credential fields and header values are blanked. The import
 * checks cover how many changes and stores one import causes and how duplicate names are skipped.
 * They also check that bad data throws without touching the list or the undo slot.
 */
#include "engine/CardManagerFixture.h"

#include "model/Json.h"
#include "model/records/CardExport.h"

#include <iterator>

using namespace std::chrono_literals;

namespace quillpane {
namespace {

using Calls = std::vector<std::string>;

// Fixture whose manager holds three cards in this order: a basic-auth card, a plain HTTP pull card
// and a push card. Tests index the exported cards array by this order.
class CardExportTest : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        manager = makeManager();
        basic.authType = AuthType::basic;
        basic.basicUsername = "ann";
        basic.basicPassword = "secret";
        // Cards go through the fixture's add so their names appear in the recorded work calls;
        // basic keeps its id, which later checks match against exported ids and keychain accounts.
        for (const CardConfig &c : { basic, makeCard("Two"), makeCard("Three", CardSource::push("t")) })
            add(*manager, c);
    }

    // Set up with basic credentials in SetUp; its id and name identify the first card throughout
    // the tests.
    CardConfig basic = makeCard("One");
    std::unique_ptr<CardManager> manager;
};

TEST_F(CardExportTest, DocumentIsSortedPrettyAndCarriesCredentialsOnlyWhenAsked)
{
    // The export is optional, so an empty result fails here before parsing.
    const std::optional<std::string> without = manager->exportCards(false);
    ASSERT_TRUE(without);
    const Json document = json::parse(*without);
    EXPECT_EQ(document["version"], 1);
    EXPECT_EQ(document["includesCredentials"], false);
    EXPECT_EQ(document["exportDate"], "2024-01-01T00:00:00Z");
    ASSERT_EQ(document["cards"].size(), 3u);
    // The first exported card is the basic one, with its auth type written as its display name.
    EXPECT_EQ(document["cards"][0]["authType"], "Basic Auth");
    EXPECT_EQ(document["cards"][0]["id"], basic.id.toString());
    // With credentials left out, neither the username text nor the password field name may appear
    // anywhere in the document.
    EXPECT_EQ(without->find("ann"), std::string::npos);
    EXPECT_EQ(without->find("basicPassword"), std::string::npos);

    // Sorted keys at every level, one member per line.
    EXPECT_LT(without->find("\"cards\""), without->find("\"exportDate\""));
    EXPECT_LT(without->find("\"exportDate\""), without->find("\"includesCredentials\""));
    EXPECT_LT(without->find("\"includesCredentials\""), without->find("\"version\""));
    EXPECT_LT(without->find("\"authType\""), without->find("\"cloudSyncEnabled\""));
    // A two-space indent puts each top-level key on its own line.
    EXPECT_NE(without->find("\n  \"cards\""), std::string::npos);

    // Asking for credentials flips the flag and inlines the basic username and password, but only
    // on cards that have them; the second card gets no basicUsername key at all.
    const Json withCredentials = json::parse(*manager->exportCards(true));
    EXPECT_EQ(withCredentials["includesCredentials"], true);
    EXPECT_EQ(withCredentials["cards"][0]["basicUsername"], "ann");
    EXPECT_EQ(withCredentials["cards"][0]["basicPassword"], "secret");
    EXPECT_FALSE(withCredentials["cards"][1].contains("basicUsername"));
}

TEST_F(CardExportTest, WithoutCredentialsHeadersThatCarryOneKeepOnlyTheirName)
{
    // Each header name is paired with whether the export treats it as carrying a credential. Mixed
    // case shows that the match ignores case, and near misses such as Set-Cookie-Policy must keep
    // their value.
    const struct
    {
        const char *name;
        bool credential;
    } cases[] = {
        { "Authorization", true },     { "proxy-authorization", true }, { "COOKIE", true },
        { "X-Api-Key", true },         { "X-Auth-Token", true },        { "Client-Secret", true },
        { "x-goog-apikey", true },     { "Accept", false },             { "X-Request-Id", false },
        { "User-Agent", false },       { "Set-Cookie-Policy", false },
    };
    CardConfig card = makeCard("Headers");
    for (const auto &c : cases)
        card.headers.push_back(HTTPHeader { Uuid::random(), c.name, std::string("value of ") + c.name });
    add(*manager, card);

    // The same checks run with credentials left out and then included; index 3 is the card added
    // after the three from SetUp.
    for (const bool include : { false, true }) {
        const Json headers = json::parse(*manager->exportCards(include))["cards"][3]["headers"];
        ASSERT_EQ(headers.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(headers[i]["key"], cases[i].name);
            // Only credential headers lose their value, and only when credentials are left out;
            // keys and header order are kept either way.
            EXPECT_EQ(headers[i]["value"], cases[i].credential && !include ? "" : "value of " + std::string(cases[i].name));
        }
    }
}

TEST_F(CardExportTest, AnImportIsOneChangeStoredOnceWhateverItsSize)
{
    CardExport doc;
    doc.exportDate = clock.now();
    // The 200 cards repeat names after 150: i and i+150 share a name for i below 50. A merge
    // therefore adds 150 and skips 50, while a replace adds all 200.
    for (int i = 0; i < 200; ++i)
        doc.cards.emplace_back(makeCard("Imported " + std::to_string(i % 150)), false);
    const std::string data = json::dump(toJson(doc));

    for (const CardImportMode mode : { CardImportMode::merge, CardImportMode::replace }) {
        SCOPED_TRACE(mode == CardImportMode::merge ? "merge" : "replace");
        // Counts stores and change signals from this one import only, measured from just before
        // the call.
        const int writes = defaults.writeCount();
        int changes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(manager.get(), &CardManager::cardConfigsChanged, [&] { ++changes; });
        const auto result = manager->importCards(data, mode);
        // However many cards the document holds, the import writes the store once.
        EXPECT_EQ(defaults.writeCount(), writes + 1);
        // Replace clears the list and fills it again: two changes, one store.
        EXPECT_EQ(changes, mode == CardImportMode::merge ? 1 : 2);
        // Disconnected so the next mode's count starts from zero.
        QObject::disconnect(counting);
        EXPECT_EQ(result.added, mode == CardImportMode::merge ? 150 : 200); // 50 names come twice
        // Every config still has a matching state after the import.
        EXPECT_EQ(manager->cardStates().size(), manager->cardConfigs().size());
    }
    // What was stored is the list held.
    EXPECT_EQ(defaults.value(CardManager::kConfigsKey)->size(), 200u);
}

TEST_F(CardExportTest, MergeSkipsNamesAlreadyThere)
{
    const std::string document = *manager->exportCards(true);
    // Importing the manager's own export back: every name already exists, so merge skips all
    // three, and the result still reports the document's credentials flag.
    const auto result = manager->importCards(document, CardImportMode::merge);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_TRUE(result.includesCredentials);
    EXPECT_EQ(manager->cardConfigs().size(), 3u);
}

TEST_F(CardExportTest, MergeComparesWholeNamesCaseSensitivelyIncludingEarlierImports)
{
    CardExport doc;
    doc.exportDate = clock.now();
    // Two identical names, one that differs only in case, and a lower-case copy of an existing
    // name. Only the second New is skipped, so the duplicate check covers cards added earlier in
    // the same import.
    for (const char *name : { "New", "New", "new", "one" }) {
        CardConfig c = makeCard(name);
        doc.cards.emplace_back(c, false);
    }
    const auto result = manager->importCards(json::dump(toJson(doc)), CardImportMode::merge);
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.skipped, 1);
    // Merged cards are appended after the existing ones, in document order.
    EXPECT_EQ(names(*manager), (Calls { "One", "Two", "Three", "New", "new", "one" }));
}

TEST_F(CardExportTest, ReplaceDeletesEveryCardAndAddsFreshOnes)
{
    const std::string document = *manager->exportCards(true);
    const std::vector<CardConfig> old = manager->cardConfigs();
    // Clears earlier calls so the first recorded call comes from the import.
    work.calls.clear();

    const auto result = manager->importCards(document, CardImportMode::replace);
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.skipped, 0);
    ASSERT_EQ(manager->cardConfigs().size(), 3u);
    // The replacement keeps names, sources and order but gives each card a new id.
    for (std::size_t i = 0; i < old.size(); ++i) {
        const CardConfig &now = manager->cardConfigs()[i];
        EXPECT_EQ(now.name, old[i].name);
        EXPECT_NE(now.id, old[i].id);
        EXPECT_EQ(now.source, old[i].source);
    }
    // The imported credentials went to the keychain under the new card's id; the replaced
    // card's items were purged when the next deletion overtook its undo.
    EXPECT_EQ(secret("basic-" + manager->cardConfigs()[0].id.toString()), "ann:secret");
    EXPECT_EQ(secret("basic-" + basic.id.toString()), "<none>");
    // The replace begins by stopping the first old card's timer.
    EXPECT_EQ(work.calls.front(), "stopTimer:One");

    // Only one deletion can be undone: the last removed card, the third old one, comes back at the
    // front, and a second undo finds nothing.
    EXPECT_TRUE(manager->undoDelete());
    ASSERT_EQ(manager->cardConfigs().size(), 4u);
    EXPECT_EQ(manager->cardConfigs()[0].id, old[2].id);
    EXPECT_FALSE(manager->undoDelete());
}

TEST_F(CardExportTest, ImportOfAnEmptyDocumentAndOfBadData)
{
    CardExport empty;
    empty.exportDate = clock.now();
    empty.includesCredentials = true;
    // An empty document in merge mode changes nothing but still reports its credentials flag.
    const auto result = manager->importCards(json::dump(toJson(empty)), CardImportMode::merge);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_TRUE(result.includesCredentials);
    EXPECT_EQ(manager->cardConfigs().size(), 3u);

    // Each entry fails to decode: not JSON, no includesCredentials field, an exportDate that is
    // not a timestamp, and a card record holding only an id.
    const std::vector<std::string> bad {
        "not json",
        R"({"version":1,"exportDate":"2024-01-01T00:00:00Z","cards":[]})",
        R"({"version":1,"exportDate":"yesterday","includesCredentials":false,"cards":[]})",
        R"({"version":1,"exportDate":"2024-01-01T00:00:00Z","includesCredentials":false,"cards":[{"id":"x"}]})",
    };
    for (const std::string &data : bad) {
        SCOPED_TRACE(data);
        // Decoding fails before replace touches anything, so the list keeps its three cards and no
        // deleted card is held for undo.
        EXPECT_THROW(manager->importCards(data, CardImportMode::replace), DecodeError);
        EXPECT_EQ(manager->cardConfigs().size(), 3u);
        EXPECT_FALSE(manager->deletedCard());
    }

    // A valid empty document in replace mode removes every card.
    manager->importCards(json::dump(toJson(empty)), CardImportMode::replace);
    EXPECT_TRUE(manager->cardConfigs().empty());
}

} // namespace
} // namespace quillpane
