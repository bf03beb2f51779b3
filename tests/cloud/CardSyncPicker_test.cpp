/*
 * Tests card sync between the local card list and a cloud workspace. The list layer decides
 * whether a pair is in sync, sorts rows into pushable and pullable lists with badges and
 * selection, and words the result messages. importCards and pulledReplacement merge pulled cards
 * into a store, and a card-manager-backed store must keep its local-only fields and secrets.
 * CardSyncPicker is then driven end to end through a real APIClient against a fixture HTTP server,
 * with VectorCardStore recording each add and update in order.
 */
#include "cloud/APIClient.h"
#include "cloud/CardManagerSyncStore.h"
#include "cloud/CardSyncImport.h"
#include "cloud/CardSyncLists.h"
#include "cloud/CardSyncPicker.h"
#include "cloud/SyncCardStore.h"
#include "engine/CardManagerFixture.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Json.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quillpane {
namespace {

using test::waitUntil;

// cardId and name are both the given name, the workspace is "ws", and URL and interval stay absent
// unless passed, which the isSynced cases rely on.
APICard cloudCard(const std::string &name, const std::string &source = "remote",
                  std::optional<std::string> url = std::nullopt, std::optional<std::int64_t> interval = std::nullopt)
{
    APICard c;
    c.workspaceId = "ws";
    c.cardId = name;
    c.name = name;
    c.source = source;
    c.url = std::move(url);
    c.refreshInterval = interval;
    return c;
}

// Each call draws a fresh random id, so two cards with the same name are still different cards;
// the defaults are an HTTP pull with an empty URL every 60 seconds.
CardConfig localCard(const std::string &name, CardSource source = CardSource::pull(PullMode::http),
                     std::string url = "", double interval = 60)
{
    CardConfig c;
    c.id = Uuid::random();
    c.name = name;
    c.url = std::move(url);
    c.refreshInterval = interval;
    c.source = std::move(source);
    return c;
}

// Renders each row as name:BADGE, with "*" when selected, so one vector comparison checks order,
// status and selection at once.
std::vector<std::string> namesAndStatus(const std::vector<SyncableCard> &rows)
{
    std::vector<std::string> out;
    for (const SyncableCard &row : rows)
        out.push_back(row.name + ":" + std::string(badgeText(row.status)) + (row.isSelected ? "*" : ""));
    return out;
}

// The card list as a plain vector.
class VectorCardStore : public SyncCardStore
{
public:
    // Serves the plain vector, so tests can seed cards directly and read them back after an
    // import.
    const std::vector<CardConfig> &cardConfigs() const override { return cards; }
    void addCard(const CardConfig &config) override
    {
        cards.push_back(config);
        calls.push_back("add " + config.name);
    }
    void updateCard(const CardConfig &config) override
    {
        // Cards are matched by id, never by name.
        auto it = std::find_if(cards.begin(), cards.end(), [&](const CardConfig &c) { return c.id == config.id; });
        // An ASSERT inside a void method returns from this method only: the test fails, and the
        // update is neither applied nor logged.
        ASSERT_NE(it, cards.end());
        *it = config;
        calls.push_back("update " + config.name);
    }
    std::vector<CardConfig> cards;
    // The order of add and update calls, used to check the order in which imports reach the store.
    std::vector<std::string> calls;
};

TEST(CardSyncLists, IsSynced)
{
    struct Case
    {
        const char *name;
        CardConfig local;
        APICard cloud;
        bool synced;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An absent cloud URL matches an empty local one, and an absent interval matches 60. The local
    // interval is cut to whole seconds (60.9 gives 60), URLs are compared case-sensitively, and
    // each pull mode pairs with one cloud source name. NaN, infinity and values beyond 64 bits
    // equal nothing, not even an absent interval.
    const Case cases[] = {
        { "absent cloud URL and interval", localCard("a", CardSource::pull(PullMode::http), "", 60),
          cloudCard("a"), true },
        { "interval truncated", localCard("a", CardSource::pull(PullMode::http), "", 60.9), cloudCard("a"), true },
        { "interval differs", localCard("a", CardSource::pull(PullMode::http), "", 61), cloudCard("a"), false },
        { "URL case matters", localCard("a", CardSource::pull(PullMode::http), "https://X", 60),
          cloudCard("a", "remote", "https://x"), false },
        { "push", localCard("a", CardSource::push("a")), cloudCard("a", "push"), true },
        { "push against localPush", localCard("a", CardSource::push("a")), cloudCard("a", "localPush"), false },
        { "file", localCard("a", CardSource::pull(PullMode::file)), cloudCard("a", "fileWatch"), true },
        { "script", localCard("a", CardSource::pull(PullMode::script)), cloudCard("a", "script"), true },
        { "script against remote", localCard("a", CardSource::pull(PullMode::script)), cloudCard("a"), false },
        // Intervals without a whole-second form equal nothing and end nothing.
        { "NaN", localCard("a", CardSource::pull(PullMode::http), "", nan), cloudCard("a", "remote", {}, 0), false },
        { "infinite", localCard("a", CardSource::pull(PullMode::http), "", inf), cloudCard("a"), false },
        { "beyond 64 bits", localCard("a", CardSource::pull(PullMode::http), "", 1e300),
          cloudCard("a", "remote", {}, std::numeric_limits<std::int64_t>::max()), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSynced(c.local, c.cloud), c.synced);
    }
}

TEST(CardSyncLists, StatusesSelectionAndOrder)
{
    std::vector<CardConfig> local = { localCard("Synced One"), localCard("My Card", CardSource::push("x")),
                                      localCard("Only Here") };
    local[0].hidden = true; // hidden cards are listed like all others
    const std::vector<APICard> cloud = { cloudCard("synced one"), cloudCard("my card", "remote"),
                                         cloudCard("Only There") };
    // Cards pair up by slug across case and spacing. Both lists put new rows first, then modified,
    // then in-sync ones. New and modified rows start selected and in-sync rows do not, and the
    // hidden card is listed anyway.
    const CardSyncLists lists = CardSyncLists::build(cloud, local);
    EXPECT_EQ(namesAndStatus(lists.pushable),
              (std::vector<std::string> { "Only Here:NEW*", "My Card:MOD*", "Synced One:SYNCED" }));
    EXPECT_EQ(namesAndStatus(lists.pullable),
              (std::vector<std::string> { "Only There:NEW*", "my card:MOD*", "synced one:SYNCED" }));
    EXPECT_EQ(lists.pushable[2].id, local[0].id);
    // Push rows carry only the local config, pull rows only the remote card, and a push row's id
    // is the local card's id.
    EXPECT_TRUE(lists.pushable[2].localConfig && !lists.pushable[2].remoteCard);
    EXPECT_TRUE(lists.pullable[2].remoteCard && !lists.pullable[2].localConfig);
    // The slug lowercases the name and turns the space into a hyphen.
    EXPECT_EQ(lists.pullable[1].slug, "my-card");
}

TEST(CardSyncLists, DuplicateSlugsAndEmptySlugs)
{
    // Two local cards of one slug: both against the one cloud card; the Pull row compares with
    // the later local card.
    std::vector<CardConfig> local = { localCard("Disk", CardSource::pull(PullMode::http), "u1"),
                                      localCard("disk!", CardSource::pull(PullMode::http), "") };
    const std::vector<APICard> cloud = { cloudCard("DISK") };
    CardSyncLists lists = CardSyncLists::build(cloud, local);
    // "Disk" has URL u1 against an absent cloud URL and shows as modified; "disk!" has an empty
    // URL and is in sync. Both are compared with the single cloud card.
    EXPECT_EQ(namesAndStatus(lists.pushable), (std::vector<std::string> { "Disk:MOD*", "disk!:SYNCED" }));
    // The pull row is compared with the later local card, "disk!", hence in sync.
    EXPECT_EQ(namesAndStatus(lists.pullable), (std::vector<std::string> { "DISK:SYNCED" }));

    // Names without letters or digits all have the empty slug and match one another.
    lists = CardSyncLists::build({ cloudCard("!!!") }, { localCard("???") });
    EXPECT_EQ(namesAndStatus(lists.pushable), (std::vector<std::string> { "???:SYNCED" }));
}

TEST(CardSyncLists, Selection)
{
    std::vector<SyncableCard> rows;
    // An empty list is left as it is.
    toggleSelectAll(rows); // nothing to do on no rows
    EXPECT_TRUE(rows.empty());

    // With no cloud cards both local cards are new and so start selected.
    rows = CardSyncLists::build({}, { localCard("a"), localCard("b") }).pushable;
    EXPECT_EQ(selectedCount(rows), 2u);
    // With every row selected, toggling selects none.
    toggleSelectAll(rows);
    EXPECT_EQ(selectedCount(rows), 0u);
    toggleSelection(rows, rows[1].id);
    EXPECT_EQ(selectedCount(rows), 1u);
    toggleSelection(rows, Uuid::random()); // unknown: nothing
    EXPECT_EQ(selectedCount(rows), 1u);
    // With only some rows selected, toggling selects all.
    toggleSelectAll(rows); // some selected: all
    EXPECT_EQ(selectedCount(rows), 2u);
}

TEST(CardSyncLists, Messages)
{
    // Builds ok results first, then failed ones, to feed the message functions.
    const auto results = [](int ok, int failed) {
        std::vector<SyncResult> r;
        for (int i = 0; i < ok; ++i)
            r.push_back({ "c", true, "id", std::nullopt });
        for (int i = 0; i < failed; ++i)
            r.push_back({ "c", false, std::nullopt, "no" });
        return r;
    };
    struct PushCase
    {
        int ok, failed;
        const char *text;
        bool success;
    };
    // With no failures the message counts successes and uses "card" only for exactly one. Any
    // failure switches to the "Pushed X, failed Y" form and marks the outcome unsuccessful, even
    // when nothing succeeded.
    for (const PushCase &c : { PushCase { 3, 0, "Pushed 3 cards successfully", true },
                               PushCase { 1, 0, "Pushed 1 card successfully", true },
                               PushCase { 0, 1, "Pushed 0, failed 1", false },
                               PushCase { 2, 1, "Pushed 2, failed 1", false } }) {
        const SyncOutcome o = pushOutcome(results(c.ok, c.failed));
        EXPECT_EQ(o.message, c.text);
        EXPECT_EQ(o.success, c.success);
    }
    struct PullCase
    {
        std::size_t imported, updated;
        const char *text;
        bool success;
    };
    // Both counts nonzero give "Imported X, updated Y"; when only one kind is nonzero, the message
    // names that kind with its own singular or plural. Every case here succeeds.
    for (const PullCase &c : { PullCase { 1, 1, "Imported 1, updated 1", true },
                               PullCase { 0, 1, "Updated 1 card", true }, PullCase { 0, 2, "Updated 2 cards", true },
                               PullCase { 2, 0, "Imported 2 cards", true },
                               PullCase { 1, 0, "Imported 1 card", true } }) {
        const SyncOutcome o = pullOutcome(c.imported, c.updated);
        EXPECT_EQ(o.message, c.text);
        EXPECT_EQ(o.success, c.success);
    }
    EXPECT_EQ(actionButtonTitle(true, 1), "Push 1 Card");
    EXPECT_EQ(actionButtonTitle(false, 3), "Pull 3 Cards");
    // Zero takes the plural, like every count but one.
    EXPECT_EQ(actionButtonTitle(true, 0), "Push 0 Cards");
}

// Pull rows carrying only a name and the cloud card, handed straight to importCards without going
// through CardSyncLists.
std::vector<SyncableCard> pullRows(const std::vector<APICard> &cloud)
{
    std::vector<SyncableCard> rows;
    for (const APICard &c : cloud) {
        SyncableCard row;
        row.name = c.name;
        row.remoteCard = c;
        rows.push_back(row);
    }
    return rows;
}

TEST(CardSyncImport, ImportsAndUpdatesBySlug)
{
    VectorCardStore store;
    store.cards = { localCard("Disk") };
    const Uuid diskId = store.cards[0].id;

    // "New One" has no local slug and is added; "disk" matches the local "Disk" by slug and
    // updates it in place.
    ImportCount count = importCards(store, pullRows({ cloudCard("New One"), cloudCard("disk", "remote", "u") }));
    EXPECT_EQ(count.imported, 1u);
    EXPECT_EQ(count.updated, 1u);
    EXPECT_EQ(store.calls, (std::vector<std::string> { "add New One", "update disk" }));
    // The update keeps the local id and takes the cloud URL, and the added card has cloud sync
    // enabled.
    EXPECT_EQ(store.cards[0].id, diskId);
    EXPECT_EQ(store.cards[0].url, "u");
    EXPECT_TRUE(store.cards[1].cloudSyncEnabled);

    // Two rows of one slug over one local card: updated twice, the later row wins.
    store.calls.clear();
    // Both rows match the single local card: each updates it, the later one wins, and the count
    // reports two updates for one card.
    count = importCards(store, pullRows({ cloudCard("DISK", "remote", "first"), cloudCard("disk", "remote", "second") }));
    EXPECT_EQ(count.updated, 2u);
    EXPECT_EQ(store.cards[0].url, "second");
    EXPECT_EQ(pullOutcome(count.imported, count.updated).message, "Updated 2 cards");

    // Two rows of a slug nobody has: both added (the slug set is taken once, before the rows).
    store.calls.clear();
    // The added "Net" is not in the slug set taken before the rows, so "net" is added as a second
    // card instead of updating it.
    count = importCards(store, pullRows({ cloudCard("Net"), cloudCard("net") }));
    EXPECT_EQ(count.imported, 2u);
    EXPECT_EQ(store.calls, (std::vector<std::string> { "add Net", "add net" }));
}

TEST(CardSyncImport, ReplacementTakesOnlyWhatTheCloudCarries)
{
    CardConfig local = localCard("Weather", CardSource::pull(PullMode::http), "https://old", 120);
    local.defaultMenuBar = true;
    local.defaultMenuBarBackground = "red";
    local.oauth2Config = OAuth2Config { "https://t", "client", {}, {} };
    local.fileWatchPath = "/tmp/w.json";
    JSONPathExtraction kept;
    kept.path = "$.temp";
    kept.title = "Temp";
    kept.displayRules = { DisplayRule {} };
    JSONPathExtraction other = kept;
    other.title = "Other";
    local.jsonPathExtractions = { kept, other };

    APICard cloud = cloudCard("Weather", "remote", "https://new", 30);
    APICardExtraction same;
    same.path = "$.temp";
    same.title = "Temp";
    APICardExtraction renamed;
    renamed.path = "$.temp";
    renamed.title = "Renamed";
    cloud.jsonPathExtractions = std::vector<APICardExtraction> { same, renamed };

    // The id stays local while URL and interval come from the cloud. Display rules carry over only
    // to an extraction whose path and title both match a local one. "Renamed" shares the path but
    // not the title and starts with no rules, and the local "Other" is gone.
    CardConfig merged = pulledReplacement(local, cloud);
    EXPECT_EQ(merged.id, local.id);
    EXPECT_EQ(merged.url, "https://new");
    EXPECT_EQ(merged.refreshInterval, 30);
    ASSERT_EQ(merged.jsonPathExtractions.size(), 2u);
    EXPECT_EQ(merged.jsonPathExtractions[0].displayRules.size(), 1u);
    EXPECT_TRUE(merged.jsonPathExtractions[1].displayRules.empty());
    // Absent from the cloud card: kept.
    EXPECT_TRUE(merged.defaultMenuBar);
    EXPECT_EQ(merged.defaultMenuBarBackground, std::optional<std::string>("red"));
    EXPECT_TRUE(merged.oauth2Config);
    EXPECT_EQ(merged.fileWatchPath, std::optional<std::string>("/tmp/w.json"));

    // Present: replaced.
    cloud.menuBar = APICardMenuBar {};
    cloud.menuBar->enabled = false;
    cloud.filePath = "/srv/other.json";
    merged = pulledReplacement(local, cloud);
    EXPECT_FALSE(merged.defaultMenuBar);
    EXPECT_FALSE(merged.defaultMenuBarBackground);
    EXPECT_EQ(merged.fileWatchPath, std::optional<std::string>("/srv/other.json"));

    // A script card stays one when the cloud says "script"; any other source replaces it.
    CardConfig script = localCard("Load", CardSource::pull(PullMode::script));
    script.scriptPath = "/home/u/load.sh";
    script.scriptRefreshInterval = 5;
    merged = pulledReplacement(script, cloudCard("Load", "script"));
    EXPECT_TRUE(merged.source.isPull(PullMode::script));
    EXPECT_EQ(merged.scriptPath, script.scriptPath);
    EXPECT_EQ(merged.scriptRefreshInterval, script.scriptRefreshInterval);
    EXPECT_TRUE(pulledReplacement(script, cloudCard("Load", "push")).source.isPush());
}

// Takes the card manager, the card builder, add and the keychain fake from CardManagerFixture.
class PullKeepsLocalFields : public CardManagerFixture
{
};

// A pull through CardManagerSyncStore takes the name, URL and interval from the cloud card. Local
// credentials, action auth, rules, columns, line limit, flags, remote id and the disabled cloud
// sync all stay, and the keychain is left untouched.
TEST_F(PullKeepsLocalFields, SecretsRulesScriptSettingsAndFlags)
{
    auto manager = makeManager();
    CardConfig card = makeCard("Status Board");
    card.authType = AuthType::basic;
    card.basicUsername = "me";
    card.basicPassword = "secret-pass";
    card.bearerToken = "bearer-token";
    card.actionAuth = ActionAuthConfig { AuthType::bearer, {}, {}, "action-token" };
    card.displayRules = { DisplayRule {} };
    card.jsonPathColumns = 3;
    card.hidden = true;
    card.menuBarSuppressed = true;
    card.showInNotch = true;
    card.menuBarItemOverrides = { { "CPU", false } };
    card.remoteCardId = "status-board";
    card.cloudSyncEnabled = false;
    card.fileWatchLineLimit = 40;
    add(*manager, card);
    const auto secretsBefore = secrets.items;
    // Checks that adding the card stored its secrets, so the equality at the end has something to
    // compare.
    ASSERT_FALSE(secretsBefore.empty());

    CardManagerSyncStore store(*manager);
    APICard cloud = cloudCard("status board", "remote", "https://cloud/status", 90);
    // The cloud card names basic auth, but that must not replace the local credentials.
    cloud.authType = "basic";
    const ImportCount count = importCards(store, pullRows({ cloud }));
    ASSERT_EQ(count.updated, 1u);

    ASSERT_EQ(manager->cardConfigs().size(), 1u);
    const CardConfig &after = manager->cardConfigs()[0];
    EXPECT_EQ(after.id, card.id);
    // Matched by slug ("status board" against "Status Board"), the card takes the cloud's spelling
    // of the name.
    EXPECT_EQ(after.name, "status board");
    EXPECT_EQ(after.url, "https://cloud/status");
    EXPECT_EQ(after.refreshInterval, 90);
    EXPECT_EQ(after.basicUsername, card.basicUsername);
    EXPECT_EQ(after.basicPassword, card.basicPassword);
    EXPECT_EQ(after.bearerToken, card.bearerToken);
    EXPECT_EQ(after.actionAuth, card.actionAuth);
    EXPECT_EQ(after.displayRules, card.displayRules);
    EXPECT_EQ(after.jsonPathColumns, card.jsonPathColumns);
    EXPECT_EQ(after.fileWatchLineLimit, card.fileWatchLineLimit);
    EXPECT_TRUE(after.hidden);
    EXPECT_TRUE(after.menuBarSuppressed);
    EXPECT_TRUE(after.showInNotch);
    EXPECT_EQ(after.menuBarItemOverrides, card.menuBarItemOverrides);
    EXPECT_EQ(after.remoteCardId, card.remoteCardId);
    EXPECT_FALSE(after.cloudSyncEnabled);
    // The keychain still holds every secret.
    EXPECT_EQ(secrets.items, secretsBefore);
}

// The picker's state against a local server standing in for the cloud API.
class CardSyncPickerRun : public ::testing::Test
{
protected:
    // listening is computed during member initialisation, because api reads server.url in its own
    // initialiser.
    void SetUp() override { ASSERT_TRUE(listening); }

    // GETs answer the current cardsReply. Uploads echo a stored card named after the last path
    // segment, except that an id of "bad" fails with 500.
    FixtureResponse handle(const FixtureRequest &request)
    {
        if (request.method == "GET")
            return cardsReply;
        // An upload answers the stored card; "bad" fails.
        if (request.path().endsWith("/bad"))
            return FixtureResponse::json(500, R"({"message":"nope"})");
        // The last path segment is the card id that was PUT, so the echoed card matches the
        // upload.
        const std::string id = request.path().split('/').last().toStdString();
        Json card = { { "workspaceId", "ws" }, { "cardId", id }, { "name", id }, { "source", "remote" } };
        return FixtureResponse::json(200, QByteArray::fromStdString(Json { { "data", card } }.dump()));
    }

    // Counts card list fetches, which tells a test when the reload after a push or pull has been
    // sent.
    int gets() const
    {
        return static_cast<int>(std::count_if(server.requests.begin(), server.requests.end(),
                                              [](const FixtureRequest &r) { return r.method == "GET"; }));
    }

    // Two cloud cards: "CPU" is a remote card with a URL, and "Memory" is a push card.
    FixtureResponse cardsReply = FixtureResponse::json(
        200, R"({"data":[{"workspaceId":"ws","cardId":"cpu","name":"CPU","source":"remote","url":"https://x/cpu"},
                          {"workspaceId":"ws","cardId":"mem","name":"Memory","source":"push"}]})");
    FixtureHTTPServer server { [this](const FixtureRequest &r) { return handle(r); } };
    // Member order matters: server, then listening, then session, then api, which takes the now
    // known address.
    bool listening = server.start(); // before the client takes its address
    SecureURLSession session { APIClient::sessionOptions() };
    APIClient api { APIClient::Services { session, server.url("/api/v1"), [] { return std::string("tok"); },
                                          [] {}, [] {} } };
    VectorCardStore store;
    std::optional<std::string> workspace = std::string("ws");
    // The workspace lambda is read on every load, so a test can clear the workspace before calling
    // loadCards.
    CardSyncPicker picker { CardSyncPicker::Services { api, store, [this] { return workspace; } } };
};

TEST_F(CardSyncPickerRun, NoWorkspaceThenRetry)
{
    workspace.reset();
    // Loading is reported before any load has started.
    EXPECT_TRUE(picker.isLoading()); // from the first frame
    // With no workspace, loadCards finishes at once with an error and sends no request.
    picker.loadCards();
    EXPECT_FALSE(picker.isLoading());
    EXPECT_EQ(picker.errorMessage(), std::optional<std::string>("No workspace selected"));
    picker.loadCards(); // Retry shows the same
    EXPECT_EQ(picker.errorMessage(), std::optional<std::string>("No workspace selected"));
    EXPECT_TRUE(server.requests.isEmpty());

    // No workspace when pushing: nothing at all.
    store.cards = { localCard("a") };
    // Builds the lists from an empty cloud list, so the local card becomes a new, selected push
    // row.
    picker.buildSyncLists({});
    // With no workspace, a push neither starts nor leaves a message.
    picker.pushSelected();
    EXPECT_FALSE(picker.isPushing());
    EXPECT_FALSE(picker.syncMessage());
}

TEST_F(CardSyncPickerRun, FailedFetchKeepsTheLastListsThenRetryLoads)
{
    // A failing fetch reports the status text.
    cardsReply = FixtureResponse::json(502, "");
    picker.loadCards();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(picker.errorMessage(), std::optional<std::string>("Request failed with status 502"));

    cardsReply = FixtureResponse::json(200, R"({"data":[{"workspaceId":"ws","cardId":"a","name":"A","source":"push"}]})");
    picker.loadCards();
    // A retry clears the old error and reports loading at once, before the reply arrives.
    EXPECT_TRUE(picker.isLoading());
    EXPECT_FALSE(picker.errorMessage());
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(namesAndStatus(picker.pullableCards()), (std::vector<std::string> { "A:NEW*" }));
    EXPECT_EQ(server.requests.back().target, "/api/v1/workspaces/ws/cards");
}

TEST_F(CardSyncPickerRun, PushCountsResultsAndReloads)
{
    // The cards are an HTTP card, a push card whose upload the server fails, a card matching the
    // cloud "CPU", and a push card forwarded to Build_Status.
    store.cards = { localCard("Good One"), localCard("Bad", CardSource::push("bad")), localCard("cpu"),
                    localCard("Feed", CardSource::push("Build_Status")) };
    // With this URL "cpu" matches the cloud "CPU" by slug and field, so it is in sync and left
    // unselected.
    store.cards[2].url = "https://x/cpu";
    // A synced push card goes under the identifier its pushes are forwarded to, as the tile uploads it.
    store.cards[3].remoteCardId = "Build_Status";
    picker.loadCards();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    // "CPU" is in sync and starts unselected.
    EXPECT_EQ(selectedCount(picker.pushableCards()), 3u);
    const auto storedBefore = store.cards;

    picker.pushSelected();
    EXPECT_TRUE(picker.isPushing());
    ASSERT_TRUE(waitUntil([&] { return !picker.isPushing(); }));
    // "Bad" got a 500 from the server: two of the three uploads succeeded, so the outcome is
    // unsuccessful.
    EXPECT_EQ(picker.syncMessage(), std::optional<std::string>("Pushed 2, failed 1"));
    EXPECT_EQ(picker.syncSuccess(), std::optional<bool>(false));
    // A push ends with a second card list fetch; the message set before it survives that reload.
    ASSERT_TRUE(waitUntil([&] { return gets() == 2 && !picker.isLoading(); }));
    EXPECT_EQ(picker.syncMessage(), std::optional<std::string>("Pushed 2, failed 1")); // kept across the reload
    // A push changes no local card.
    EXPECT_EQ(store.cards, storedBefore);
    std::vector<QByteArray> puts;
    for (const FixtureRequest &r : server.requests)
        if (r.method == "PUT")
            puts.push_back(r.target);
    // The upload path is the card's slug, except for the synced push card, which goes under its
    // remoteCardId with its case kept rather than under the slug "feed".
    EXPECT_EQ(puts, (std::vector<QByteArray> { "/api/v1/workspaces/ws/cards/good-one", "/api/v1/workspaces/ws/cards/bad",
                                               "/api/v1/workspaces/ws/cards/Build_Status" }));
}

TEST_F(CardSyncPickerRun, PullImportsAndReloads)
{
    store.cards = { localCard("CPU") };
    picker.loadCards();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    // Pull actions work on the pull tab, and the reload below must not switch away from it.
    picker.setSelectedTab(CardSyncPicker::Tab::pull);
    picker.pullSelected();
    // Pulling only writes to the local store, so it has already finished when pullSelected
    // returns.
    EXPECT_FALSE(picker.isPulling());
    EXPECT_EQ(picker.syncMessage(), std::optional<std::string>("Imported 1, updated 1"));
    EXPECT_EQ(picker.syncSuccess(), std::optional<bool>(true));
    // New rows come first in the pull list, so "Memory" is added before "CPU" is updated.
    EXPECT_EQ(store.calls, (std::vector<std::string> { "add Memory", "update CPU" })); // new rows first
    ASSERT_TRUE(waitUntil([&] { return gets() == 2 && !picker.isLoading(); }));
    EXPECT_EQ(picker.selectedTab(), CardSyncPicker::Tab::pull);
    // After the reload the server sends the same two cards, and the imported local cards now match
    // them both.
    EXPECT_EQ(namesAndStatus(picker.pullableCards()), (std::vector<std::string> { "CPU:SYNCED", "Memory:SYNCED" }));
}

} // namespace
} // namespace quillpane
