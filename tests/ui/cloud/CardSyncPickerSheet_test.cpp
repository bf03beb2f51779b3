/*
 * Tests the card sync picker in two ways. The first is its view model, which maps rows, select-all
 * and the action button to symbols and text. The second is a real CardSyncPickerSheet talking to a
 * local fixture HTTP server through APIClient. The server answers every GET with the current
 * cardsReply and any other request with one card named after the last path segment. The picker
 * keeps local cards in the in-memory ListStore and reads its workspace from an optional the tests
 * can change. Tests count the GET requests to know when each reload has ended.
 */
#include "ui/cloud/CardSyncPickerSheet.h"

#include "cloud/APIClient.h"
#include "cloud/SyncCardStore.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Json.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "ui/cloud/CardSyncPickerViewModel.h"

#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillpane {
namespace {

using test::waitUntil;

// In-memory card store. updateCard replaces every card with a matching id and does nothing when
// none matches.
class ListStore : public SyncCardStore
{
public:
    const std::vector<CardConfig> &cardConfigs() const override { return cards; }
    void addCard(const CardConfig &config) override { cards.push_back(config); }
    void updateCard(const CardConfig &config) override
    {
        for (CardConfig &c : cards)
            if (c.id == config.id)
                c = config;
    }
    std::vector<CardConfig> cards;
};

// Each call gets a fresh random id, so two cards with the same name stay distinct.
CardConfig local(const std::string &name, const std::string &url = "")
{
    CardConfig c;
    c.id = Uuid::random();
    c.name = name;
    c.url = url;
    c.refreshInterval = 60;
    return c;
}

class SheetTest : public ::testing::Test
{
protected:
    // Ends each test at once if the fixture server could not start.
    void SetUp() override { ASSERT_TRUE(listening); }

    // A GET gets the list reply. Any other request is answered with a card whose id and name are
    // the last path segment: a path ending in /abc gives "abc".
    FixtureResponse handle(const FixtureRequest &request)
    {
        if (request.method == "GET")
            return cardsReply;
        const std::string id = request.path().split('/').last().toStdString();
        Json card = { { "workspaceId", "ws" }, { "cardId", id }, { "name", id }, { "source", "remote" } };
        return FixtureResponse::json(200, QByteArray::fromStdString(Json { { "data", card } }.dump()));
    }

    // Two remote cards. CPU carries a url, and Memory has markup in its name and the source
    // "push".
    FixtureResponse cardsReply = FixtureResponse::json(
        200, R"({"data":[{"workspaceId":"ws","cardId":"cpu","name":"CPU","source":"remote","url":"https://x/cpu"},
                          {"workspaceId":"ws","cardId":"m","name":"Memory <b>bold</b>","source":"push"}]})");
    FixtureHTTPServer server { [this](const FixtureRequest &r) { return handle(r); } };
    // Initialised after server, since members are built in declaration order and start needs the
    // server.
    bool listening = server.start();
    SecureURLSession session { APIClient::sessionOptions() };
    // The token provider returns a fixed string; the other two callbacks do nothing.
    APIClient api { APIClient::Services { session, server.url("/api/v1"), [] { return std::string("tok"); },
                                          [] {}, [] {} } };
    // Waits for the n-th load of the workspace's cards to end.
    bool loaded(const CardSyncPicker &picker, int n)
    {
        // Counts every GET seen so far, so n is cumulative across the test: the sheet's first load
        // is 1.
        return waitUntil([&] {
            const auto gets = std::count_if(server.requests.begin(), server.requests.end(),
                                            [](const FixtureRequest &r) { return r.method == "GET"; });
            return gets >= n && !picker.isLoading();
        });
    }

    ListStore store;
    // Reset by a test to check the case with no workspace.
    std::optional<std::string> workspace = std::string("ws");
    // The lambda reads workspace at each load, so a change between loads takes effect.
    CardSyncPicker::Services services { api, store, [this] { return workspace; } };
};

TEST_F(SheetTest, ViewModelOfRowsAndSelectAll)
{
    SyncableCard row;
    row.name = "A";
    struct Case
    {
        CardSyncStatus status;
        bool selected;
        SyncRowView view;
    };
    // The status alone picks the label and its colour; selection alone picks the checkbox symbol.
    const Case cases[] = {
        { CardSyncStatus::newCard, true, { "A", { "checkmark.square.fill", SystemColor::blue }, "NEW", SystemColor::green } },
        { CardSyncStatus::modified, false, { "A", { "square", SystemColor::secondary }, "MOD", SystemColor::orange } },
        { CardSyncStatus::synced, false, { "A", { "square", SystemColor::secondary }, "SYNCED", SystemColor::gray } },
    };
    for (const Case &c : cases) {
        row.status = c.status;
        row.isSelected = c.selected;
        EXPECT_EQ(CardSyncPickerViewModel::rowView(row), c.view);
    }

    std::vector<SyncableCard> rows;
    // Every one of no rows is selected.
    EXPECT_EQ(CardSyncPickerViewModel::selectAllSymbol(rows), (SyncSymbol { "checkmark.square.fill", SystemColor::blue }));
    rows = { row, row };
    rows[0].isSelected = true;
    rows[1].isSelected = false;
    // Some selected gives the minus symbol; none selected gives the empty square.
    EXPECT_EQ(CardSyncPickerViewModel::selectAllSymbol(rows), (SyncSymbol { "minus.square.fill", SystemColor::blue }));
    rows[0].isSelected = false;
    EXPECT_EQ(CardSyncPickerViewModel::selectAllSymbol(rows), (SyncSymbol { "square", SystemColor::secondary }));
}

TEST_F(SheetTest, BodiesAndButtons)
{
    CardSyncPicker picker(services);
    CardSyncPickerViewModel view = CardSyncPickerViewModel::make(picker);
    // A new picker shows the loading body before any load has run.
    EXPECT_EQ(view.body, CardSyncPickerViewModel::Body::loading);

    workspace.reset();
    // The error body is read right after the call, so this failure needs no wait.
    picker.loadCards();
    view = CardSyncPickerViewModel::make(picker);
    EXPECT_EQ(view.body, CardSyncPickerViewModel::Body::error);
    EXPECT_EQ(view.errorText, "No workspace selected");

    picker.buildSyncLists({});
    workspace = "ws";
    picker.loadCards();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    view = CardSyncPickerViewModel::make(picker);
    EXPECT_EQ(view.body, CardSyncPickerViewModel::Body::main);
    // No local cards: an empty Push list with a disabled "Push 0 Cards".
    EXPECT_EQ(view.button, (SyncActionButtonView { "Push 0 Cards", false, "arrow.up.circle", false, true }));
    EXPECT_EQ(view.selectAll, (SyncSymbol { "checkmark.square.fill", SystemColor::blue }));
    // Toggling select-all on an empty push list still leaves no card selected.
    picker.toggleSelectAll(CardSyncPicker::Tab::push);
    EXPECT_EQ(selectedCount(picker.pushableCards()), 0u);
    // The store is empty, so both remote cards can be pulled and the button reads Pull 2 Cards.
    EXPECT_EQ(CardSyncPickerViewModel::actionButton(picker, CardSyncPicker::Tab::pull),
              (SyncActionButtonView { "Pull 2 Cards", false, "arrow.down.circle", true, false }));
    // No sync has run yet, so there is no result symbol.
    EXPECT_FALSE(view.resultSymbol);
}

TEST_F(SheetTest, OffscreenLoadPushPullAndGrabs)
{
    // Two local cards. The push list starts with one of them selected, which gives Push 1 Card.
    store.cards = { local("CPU", "https://x/cpu"), local("Disk") };
    CardSyncPickerSheet sheet(services);
    int dismissed = 0;
    QObject::connect(&sheet, &CardSyncPickerSheet::dismissed, [&] { ++dismissed; });
    sheet.show();
    EXPECT_TRUE(sheet.picker().isLoading());
    ASSERT_TRUE(waitUntil([&] { return !sheet.picker().isLoading(); }));
    EXPECT_EQ(sheet.list()->model()->rowCount(), 2);
    EXPECT_EQ(sheet.actionButton()->text(), "Push 1 Card");
    EXPECT_TRUE(sheet.grab().save(test::artefact("card_sync_push_tab.png")));

    // A click on the synced row selects it.
    const QRect second = sheet.list()->visualRect(sheet.list()->model()->index(1, 0));
    // A click on the row's centre toggles its selection, raising the count to two.
    QTest::mouseClick(sheet.list()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(sheet.actionButton()->text(), "Push 2 Cards");

    QTest::mouseClick(sheet.actionButton(), Qt::LeftButton);
    // The push reloads the lists.
    ASSERT_TRUE(loaded(sheet.picker(), 2));
    EXPECT_EQ(*sheet.picker().syncMessage(), "Pushed 2 cards successfully");

    // Index 1 is the Pull tab.
    sheet.tabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet.picker().selectedTab(), CardSyncPicker::Tab::pull);
    // Only one remote card is left to pull.
    EXPECT_EQ(sheet.actionButton()->text(), "Pull 1 Card");
    // Cloud names are plain text in the list's model.
    EXPECT_EQ(sheet.list()->model()->index(0, 0).data().toString(), "Memory <b>bold</b>");
    EXPECT_TRUE(sheet.grab().save(test::artefact("card_sync_pull_tab.png")));
    QTest::mouseClick(sheet.actionButton(), Qt::LeftButton);
    // The import adds one card to the two local ones.
    ASSERT_TRUE(waitUntil([&] { return store.cards.size() == 3; }));
    EXPECT_EQ(*sheet.picker().syncMessage(), "Imported 1 card");
    ASSERT_TRUE(loaded(sheet.picker(), 3));

    // The error body and Retry.
    cardsReply = FixtureResponse::json(404, R"({"message":"Workspace not found"})");
    sheet.picker().loadCards();
    // Fourth GET.
    ASSERT_TRUE(loaded(sheet.picker(), 4));
    EXPECT_TRUE(sheet.retryButton()->isVisible());
    EXPECT_TRUE(sheet.grab().save(test::artefact("card_sync_error.png")));
    cardsReply = FixtureResponse::json(200, R"({"data":[]})");
    // Retry reloads with the now-empty reply, the fifth GET, and the error body goes away.
    QTest::mouseClick(sheet.retryButton(), Qt::LeftButton);
    ASSERT_TRUE(loaded(sheet.picker(), 5));
    EXPECT_FALSE(sheet.retryButton()->isVisible());

    QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
    // Done emits dismissed exactly once.
    EXPECT_EQ(dismissed, 1);
}

} // namespace
} // namespace quillpane
