/*
 * Drives real CardView widgets and inspects what they show and what they report back. Each tile
 * gets its services from CardViewTest: lambdas that read the fixture's signed-in flag and
 * workspace and record every config passed to updateCard. They also carry an optional fake
 * desktop-pin service and a real APIClient and CardSyncUploader aimed at a local
 * FixtureHTTPServer. No card store runs here, so when a tile must see its own change, the test
 * copies the last recorded config into a new CardState and calls setCardState. Tests click toolbar
 * buttons, trigger menu actions, send enter and leave events, and grab images that are saved as
 * artefacts and checked pixel by pixel. settle and waitUntil run the event loop so animations,
 * layouts and network replies land before the checks.
 */
#include "ui/items/MoreLine.h"
#include "ui/main/CardView.h"

#include "ui/style/SymbolCatalog.h"
#include "cloud/APIClient.h"
#include "cloud/CardSyncUploader.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Json.h"
#include "ui/actions/ActionButtonView.h"
#include "ui/actions/CardActionsBar.h"
#include "ui/actions/ItemActionButtons.h"
#include "ui/agents/AIAgentCardView.h"
#include "ui/main/CardContentView.h"
#include "ui/items/CardItemView.h"
#include "ui/items/CompactItemViews.h"
#include "ui/main/CardStateWidgets.h"
#include "ui/main/DesktopPinService.h"
#include "ui/items/LinkCardItemView.h"
#include "ui/items/MessageCardItemView.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/TableCardItemView.h"
#include "ui/widgets/ModernIconButton.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/QtWarnings.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::settle;
using quillpane::test::waitUntil;

namespace {

// An empty title falls back to the id, so most items read as their own id.
CardData item(const std::string &id, CardValue value, std::string title = {})
{
    CardData d;
    d.id = id;
    d.title = title.empty() ? id : title;
    d.setValue(std::move(value));
    return d;
}

CardState card(const std::string &name, CardSource source, CardFetchResult result)
{
    CardState s;
    s.config.id = Uuid::random();
    s.id = s.config.id;
    s.config.name = name;
    s.config.source = std::move(source);
    s.result = std::move(result);
    return s;
}

// The cloud API on a local server, with the real client and uploader in front of it.
struct FakeCloud
{
    // Parses the captured request body as JSON, so tests can check single fields of an upload.
    static Json bodyOf(const FixtureRequest &request)
    {
        return json::parse(std::string_view(request.body.constData(), request.body.size()));
    }

    // The handler below returns a copy of reply at the moment each request is answered. A test can
    // therefore change status or delayMs before triggering an upload. The default answer is a 200
    // with a card record.
    FixtureResponse reply = FixtureResponse::json(
        200, R"({"data":{"cardId":"feed","workspaceId":"ws-1","name":"Feed","source":"push"}})");
    FixtureHTTPServer server { [this](const FixtureRequest &) { return reply; } };
    bool listening = server.start(); // before the client takes its address
    SecureURLSession session { APIClient::sessionOptions() };
    // The base URL ends in /api/v1, so uploads land under that prefix on the local server. The
    // token callback always returns the same token, and the two other callbacks do nothing.
    APIClient client { APIClient::Services { session, server.url("/api/v1"),
                                             [] { return std::optional<std::string>("account-token"); }, [] {},
                                             [] {} } };
    // Declared last because members are built in declaration order, and the uploader needs the
    // client, which needs the session and the server's address.
    CardSyncUploader uploader { client };
};

// One set stands for both pinned and has-panel, so showing a panel pins the card and closing it
// unpins it. Showing twice keeps a single entry.
struct FakePins : DesktopPinService
{
    bool isPinned(const Uuid &id) const override { return panels.count(id) > 0; }
    bool hasPanel(const Uuid &id) const override { return panels.count(id) > 0; }
    void showPanel(const Uuid &id) override { panels.insert(id); }
    void closePanel(const Uuid &id) override { panels.erase(id); }
    std::set<Uuid> panels;
};

class CardViewTest : public ::testing::Test
{
protected:
    // The account, workspace, store, pins and uploader every tile of a test is given.
    CardTileServices services()
    {
        // The lambdas capture this and read loggedIn and workspace at call time. Changing either
        // later in a test affects every later call, including calls from tiles already built.
        CardTileServices services;
        services.isLoggedIn = [this] {
            return loggedIn;
        };
        services.currentWorkspaceId = [this] {
            return workspace;
        };
        services.updateCard = [this](const CardConfig &c) {
            updates.push_back(c);
        };
        // Null unless a test points pins at a FakePins; without it, "Pin to Desktop" is shown but
        // disabled.
        services.desktopPins = pins;
        services.uploader = &cloud.uploader;
        return services;
    }

    bool loggedIn = true;
    std::optional<std::string> workspace = "ws-1";
    // Every config handed to updateCard, in order; tests read back() as the latest stored change.
    std::vector<CardConfig> updates;
    DesktopPinService *pins = nullptr;
    FakeCloud cloud;
};

CardViewCallbacks minimal()
{
    // Only the refresh and delete slots get no-op callbacks; edit, menu-bar toggle and hide stay
    // empty, so tiles built with this lack those controls.
    return { [] {}, [] {}, {}, {}, {} };
}

QStringList menuTexts(QMenu &menu)
{
    QStringList texts;
    for (QAction *a : menu.actions())
        texts << (a->isSeparator() ? "-" : a->text());
    return texts;
}

// Returns nullptr when no entry has exactly that text.
QAction *menuAction(QMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

TEST_F(CardViewTest, PushAndPullTilesOfferTheirControls)
{
    int refreshed = 0, deleted = 0, edited = 0, toggled = 0, hidden = 0;
    // The slots are, in order: refresh, delete, edit, menu-bar toggle and hide. The expected
    // counts below depend on this order.
    CardViewCallbacks all { [&] { ++refreshed; }, [&] { ++deleted; }, [&] { ++edited; }, [&] { ++toggled; },
                            [&] {
                                ++hidden;
                            } };
    CardView pull(card("Pull", CardSource::pull(PullMode::http), CardFetchResult::simple("1")), all,
                  services());
    ASSERT_EQ(pull.toolbarButtons().size(), 4);
    EXPECT_FALSE(pull.cloudButton()->isVisibleTo(&pull));
    EXPECT_EQ(pull.toolbarButtons()[0]->symbol(), "arrow.clockwise");
    EXPECT_EQ(pull.toolbarButtons()[2]->effectiveToolTip(), "Hide card");
    EXPECT_EQ(pull.toolbarButtons()[3]->effectiveToolTip(), "Delete card");
    // The buttons run refresh, menu bar, hide and delete, so one click each bumps each of those
    // four counters once.
    for (ModernIconButton *b : pull.toolbarButtons())
        b->click();
    EXPECT_EQ(std::vector<int>({ refreshed, toggled, hidden, deleted }), std::vector<int>({ 1, 1, 1, 1 }));

    // The tile hands back a new menu that this test owns; the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(pull.createContextMenu());
    EXPECT_EQ(menuTexts(*menu),
              QStringList({ "Refresh", "Edit...", "-", "Pin to Desktop", "Pin to Notch", "-", "Delete" }));
    // No desktop pinning yet: the entry is there but cannot be chosen.
    EXPECT_FALSE(menuAction(*menu, "Pin to Desktop")->isEnabled());
    menuAction(*menu, "Refresh")->trigger();
    menuAction(*menu, "Edit...")->trigger();
    menuAction(*menu, "Delete")->trigger();
    EXPECT_EQ(std::vector<int>({ refreshed, edited, deleted }), std::vector<int>({ 2, 1, 2 }));
    // Pinning to the notch goes through services.updateCard rather than a callback, so it shows up
    // as a stored config.
    menuAction(*menu, "Pin to Notch")->trigger();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].showInNotch);

    // With only refresh and delete callbacks, a push tile keeps just the trash button, since push
    // cards never get Refresh.
    CardView push(card("Push", CardSource::push("feed"), CardFetchResult::awaitingPush()), minimal(),
                  services());
    ASSERT_EQ(push.toolbarButtons().size(), 1);
    EXPECT_EQ(push.toolbarButtons()[0]->symbol(), "trash");
    EXPECT_TRUE(push.cloudButton()->isVisibleTo(&push));
    menu.reset(push.createContextMenu());
    EXPECT_EQ(menuTexts(*menu), QStringList({ "-", "Pin to Desktop", "Pin to Notch", "-", "Delete" }));

    // Signing out hides the cloud button at the next update.
    loggedIn = false;
    // A new tile reads loggedIn through services, so the signed-out state hides its cloud button
    // from the start.
    CardView signedOut(push.cardState(), minimal(), services());
    EXPECT_FALSE(signedOut.cloudButton()->isVisibleTo(&signedOut));
}

// Cards as an import leaves them: a script card without its script says how to choose one; a
// file card that reads its file by its path shows the contents and no repair banner, which
// comes only once access to the file is lost.
TEST_F(CardViewTest, ImportedScriptAndFileCardsShowOneTrueState)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    CardState script =
        card("Uptime", CardSource::pull(PullMode::script),
             CardFetchResult::error("No script selected \u2014 choose one in the card's editor",
                                    CardErrorType::invalidURL));
    // Ownership passes to the window through the layout, so no delete is needed.
    auto *scriptTile = new CardView(script, minimal(), services());
    column->addWidget(scriptTile);
    CardState file = card("Log", CardSource::pull(PullMode::file),
                          CardFetchResult::structured({ item("line", CardValue::text("all good")) }, 1));
    file.config.fileWatchPath = "/var/log/app.log";
    auto *fileTile = new CardView(file, minimal(), services());
    column->addWidget(fileTile);
    CardState lost = file;
    lost.result = CardFetchResult::error("Access denied - please re-select the file",
                                         CardErrorType::authenticationError);
    auto *lostTile = new CardView(lost, minimal(), services());
    column->addWidget(lostTile);
    window.resize(360, 560);
    window.show();
    settle();

    // The error text is split at the em dash into a title and a message, and the message's first
    // letter is capitalised: "No script selected — choose one…" becomes "No script selected" and
    // "Choose one in the card's editor".
    ErrorCardView *error = scriptTile->content()->errorView();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->titleLabel()->text(), "No script selected");
    EXPECT_EQ(error->messageLabel()->text(), "Choose one in the card's editor");
    // Missing and hidden banners both count as no banner.
    const auto banner = [](CardView *tile) {
        auto *repair = tile->findChild<FileAccessRepairBanner *>();
        return repair && repair->isVisibleTo(tile);
    };
    EXPECT_FALSE(banner(fileTile));
    EXPECT_FALSE(fileTile->content()->errorView());
    EXPECT_TRUE(banner(lostTile));
    EXPECT_TRUE(window.grab().save(artefact("imported_script_and_file_cards.png")));
}

TEST_F(CardViewTest, MenuIconsAreDrawnInTheMenusColoursNotTheTiles)
{
    // The tile sits in a window of the other appearance than the application's (menus are
    // windows of their own and keep the application's palette).
    const bool appDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    QWidget window;
    QPalette tilePalette = window.palette();
    // The tile's window gets the opposite appearance, so colours taken from the tile would clash
    // with the menu's colours.
    tilePalette.setColor(QPalette::Window, appDark ? QColor(0xf5, 0xf5, 0xf5) : QColor(0x1e, 0x1e, 0x1e));
    tilePalette.setColor(QPalette::WindowText, appDark ? QColor(0x1d, 0x1d, 0x1f) : QColor(0xf2, 0xf2, 0xf2));
    window.setPalette(tilePalette);
    auto *tile = new CardView(card("Pull", CardSource::pull(PullMode::http), CardFetchResult::simple("1")),
                              minimal(), services(), &window);
    std::unique_ptr<QMenu> menu(tile->createContextMenu());
    // The menu's own window colour is the ground the icons must stand out against.
    const QColor background = menu->palette().color(QPalette::Window);
    for (const QString &text : { QStringLiteral("Refresh"), QStringLiteral("Pin to Notch") }) {
        SCOPED_TRACE(text.toStdString());
        const QImage icon = menuAction(*menu, text)->icon().pixmap(32).toImage();
        ASSERT_FALSE(icon.isNull());
        int contrast = 0;
        // Only nearly opaque pixels (alpha above 200) are measured, to skip antialiased edges. The
        // largest lightness gap to the menu ground must exceed 120. An icon tinted with the tile's
        // text colour would sit close to the menu ground and fall short.
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (qAlpha(icon.pixel(x, y)) > 200)
                    contrast = std::max(contrast, std::abs(icon.pixelColor(x, y).lightness() - background.lightness()));
        EXPECT_GT(contrast, 120);
    }
}

TEST_F(CardViewTest, DesktopPinFollowsThePinService)
{
    FakePins fakePins;
    // Set before services() is called, so this tile gets the fake pin service and a choosable
    // desktop entry.
    pins = &fakePins;
    CardView tile(card("Pinned", CardSource::pull(PullMode::http), CardFetchResult::simple("1")), minimal(),
                  services());
    std::unique_ptr<QMenu> menu(tile.createContextMenu());
    menuAction(*menu, "Pin to Desktop")->trigger();
    EXPECT_TRUE(fakePins.panels.count(tile.cardState().id));
    // The second menu is built after the pin, so it must offer "Unpin from Desktop".
    menu.reset(tile.createContextMenu());
    menuAction(*menu, "Unpin from Desktop")->trigger();
    EXPECT_TRUE(fakePins.panels.empty());
}

TEST_F(CardViewTest, CloudSyncStoresTheLinkThenUploads)
{
    // Uploaded under the very identifier its pushes are forwarded to, not its slug.
    CardView tile(card("Feed", CardSource::push("Build_Status"), CardFetchResult::awaitingPush()), minimal(),
                  services());
    // Clicking while unlinked stores a config linked to the push id through updateCard.
    tile.cloudButton()->click();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].remoteCardId, std::optional<std::string>("Build_Status"));
    EXPECT_TRUE(cloud.server.requests.empty()); // only after the change is stored
    ASSERT_TRUE(waitUntil([&] { return !cloud.server.requests.empty(); }));
    EXPECT_EQ(cloud.server.requests[0].method, "PUT");
    // The path joins the base URL, the workspace from services and the push id, kept as
    // "Build_Status" with its case and underscore.
    EXPECT_EQ(cloud.server.requests[0].target, "/api/v1/workspaces/ws-1/cards/Build_Status");
    EXPECT_EQ(FakeCloud::bodyOf(cloud.server.requests[0])["source"], "push");
    EXPECT_EQ(FakeCloud::bodyOf(cloud.server.requests[0])["cardId"], "Build_Status");

    // Switching off clears the link without a request.
    CardState synced = tile.cardState();
    synced.config = updates[0];
    tile.setCardState(synced);
    EXPECT_EQ(tile.cloudButton()->toolTip(), "Cloud sync enabled");
    tile.cloudButton()->click();
    // The second recorded config has no link; no request is sent because clearing the link needs
    // no upload.
    EXPECT_FALSE(updates[1].remoteCardId);

    // Without a workspace the link is stored and nothing is sent.
    workspace.reset();
    // Lets any earlier work finish before the request log is emptied, so only requests from the
    // new tile count.
    settle();
    cloud.server.requests.clear();
    CardView other(card("Other", CardSource::push("other"), CardFetchResult::awaitingPush()), minimal(),
                   services());
    other.cloudButton()->click();
    settle();
    // The link is stored even though no workspace exists, and no request is sent.
    EXPECT_EQ(updates.back().remoteCardId, std::optional<std::string>("other"));
    EXPECT_TRUE(cloud.server.requests.empty());
}

// Sync stays on after a failed upload, and the button tells so until an upload succeeds or
// sync is switched off.
TEST_F(CardViewTest, AFailedUploadTurnsTheCloudButtonIntoAWarning)
{
    // The error message contains markup, which must reach the tooltip as literal text.
    cloud.reply = FixtureResponse::json(500, R"({"message":"<b>Quota</b> exceeded"})");
    CardView tile(card("Feed", CardSource::push("feed"), CardFetchResult::awaitingPush()), minimal(),
                  services());
    const auto follow = [&] { // the store publishes the changed card back to the tile
        CardState next = tile.cardState();
        next.config = updates.back();
        tile.setCardState(next);
    };
    // Captures stdout until GetCapturedStdout at the end, so anything printed meanwhile is
    // swallowed.
    testing::internal::CaptureStdout();
    tile.cloudButton()->click();
    follow();
    const QString failed = "Cloud sync failed: <b>Quota</b> exceeded";
    ASSERT_TRUE(waitUntil([&] { return tile.model().cloud.tooltip == failed.toStdString(); }));
    EXPECT_EQ(tile.model().cloud.symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(tile.model().cloud.tint, SystemColor::orange);
    // convertFromPlainText escapes the markup, so the tooltip shows the tags literally instead of
    // rendering bold text.
    EXPECT_EQ(tile.cloudButton()->toolTip(), Qt::convertFromPlainText(failed)) << "shown as plain text";
    EXPECT_TRUE(tile.cardState().config.remoteCardId) << "sync stays on";

    // A later upload that succeeds takes the warning away.
    cloud.reply = FixtureResponse::json(
        200, R"({"data":{"cardId":"feed","workspaceId":"ws-1","name":"Feed","source":"push"}})");
    // Uploads directly through the uploader, bypassing the button, to show that a later success
    // alone clears the warning.
    cloud.uploader.syncCard("ws-1", tile.cardState().config);
    ASSERT_TRUE(waitUntil([&] { return tile.cloudButton()->toolTip() == "Cloud sync enabled"; }));
    EXPECT_EQ(tile.model().cloud.symbol, "cloud.fill");

    // Switching off takes it away too, and an upload still running no longer counts.
    cloud.reply = FixtureResponse::json(500, R"({"message":"down"})");
    cloud.uploader.syncCard("ws-1", tile.cardState().config);
    ASSERT_TRUE(waitUntil([&] { return tile.cloudButton()->toolTip() == "Cloud sync failed: down"; }));
    // The delay keeps this failing answer in flight until after sync is switched off.
    cloud.reply.delayMs = 100;
    cloud.uploader.syncCard("ws-1", tile.cardState().config);
    tile.cloudButton()->click();
    follow();
    EXPECT_EQ(tile.cloudButton()->toolTip(), "Cloud sync disabled");
    // Waits the full 400 ms, longer than the 100 ms delay, so the late failure has arrived before
    // the checks.
    waitUntil([] { return false; }, std::chrono::milliseconds(400)); // the late answer arrives
    // The failure that came back after the link was cleared is not kept for this card.
    EXPECT_FALSE(cloud.uploader.failure(tile.cardState().id));
    EXPECT_EQ(tile.cloudButton()->toolTip(), "Cloud sync disabled");
    testing::internal::GetCapturedStdout();
}

TEST_F(CardViewTest, ASuccessfulUploadShowsSyncEnabled)
{
    CardView tile(card("Feed", CardSource::push("feed"), CardFetchResult::awaitingPush()), minimal(),
                  services());
    // The click stores the link; copying it into the tile by hand stands in for the store before
    // the upload's answer comes back.
    tile.cloudButton()->click();
    CardState next = tile.cardState();
    next.config = updates.back();
    tile.setCardState(next);
    ASSERT_TRUE(waitUntil([&] { return !cloud.server.requests.empty(); }));
    settle();
    EXPECT_EQ(tile.cloudButton()->toolTip(), "Cloud sync enabled");
    EXPECT_EQ(tile.model().cloud.symbol, "cloud.fill");
    EXPECT_FALSE(cloud.uploader.failure(tile.cardState().id));
}

TEST_F(CardViewTest, UpdatesKeepItemViewsByIdAndPlace)
{
    // The second argument 2 lays items out in places: with three items, "a" sits in gridHead and
    // "c" in gridTail.
    CardState s =
        card("Items", CardSource::push("items"),
             CardFetchResult::structured({ item("a", CardValue::number(1)), item("b", CardValue::number(2)),
                                           item("c", CardValue::number(3)) },
                                         2));
    CardView tile(s, minimal(), services());
    CardContentView *content = tile.content();
    CardItemView *a = content->itemView({ ItemPlace::gridHead, "a", 0 });
    CardItemView *c = content->itemView({ ItemPlace::gridTail, "c", 0 });
    ASSERT_TRUE(a && c);

    // Same ids and places: the same widgets show the new values.
    s.result =
        CardFetchResult::structured({ item("a", CardValue::number(10)), item("b", CardValue::number(20)),
                                      item("c", CardValue::number(30)) },
                                    2);
    tile.setCardState(s);
    // Same ids in the same places keep the same widgets; only their values are updated.
    EXPECT_EQ(content->itemView({ ItemPlace::gridHead, "a", 0 }), a);
    EXPECT_EQ(content->itemView({ ItemPlace::gridTail, "c", 0 }), c);
    EXPECT_EQ(*a->card().value.getIf<CardValueType::number>(), 10);

    // "c" moves from the tail into the head: a fresh view there. A new kind for "a" too.
    s.result =
        CardFetchResult::structured({ item("a", CardValue::text("now text")), item("b", CardValue::number(2)),
                                      item("c", CardValue::number(3)), item("d", CardValue::number(4)) },
                                    2);
    tile.setCardState(s);
    settle();
    EXPECT_FALSE(content->itemView({ ItemPlace::gridTail, "c", 0 }));
    ASSERT_TRUE(content->itemView({ ItemPlace::gridHead, "c", 0 }));
    EXPECT_NE(content->itemView({ ItemPlace::gridHead, "c", 0 }), c);

    // A value pushed bare carries a fresh id every time: its view is kept all the same.
    s.result = CardFetchResult::structured({ item("first id", CardValue::number(1)) }, 1);
    tile.setCardState(s);
    CardItemView *bare = content->itemView({ ItemPlace::list, "first id", 0 });
    ASSERT_TRUE(bare);
    s.result = CardFetchResult::structured({ item("second id", CardValue::number(2)) }, 1);
    tile.setCardState(s);
    // A single bare list item keeps its view when only the id changes, and the old id no longer
    // finds anything.
    EXPECT_EQ(content->itemView({ ItemPlace::list, "second id", 0 }), bare);
    EXPECT_FALSE(content->itemView({ ItemPlace::list, "first id", 0 }));
    EXPECT_EQ(*bare->card().value.getIf<CardValueType::number>(), 2);

    // Item actions beside the item in a single column; without an action runner, disabled.
    CardData withActions = item("x", CardValue::number(1));
    // The same action sits on the item and on the card, so both the inline row and the card's
    // action bar are checked.
    CardAction run;
    run.label = "Run & go";
    withActions.actions = std::vector<CardAction> { run };
    s.result = CardFetchResult::structured({ withActions }, 1);
    s.actions = std::vector<CardAction> { run };
    tile.setCardState(s);
    ItemActionButtons *row = content->itemActions({ ItemPlace::list, "x", 0 });
    ASSERT_TRUE(row);
    ASSERT_EQ(row->inlineButtons().size(), 1u);
    // No action runner is among the services, so both the inline button and the card-level button
    // are disabled.
    EXPECT_FALSE(row->inlineButtons()[0]->isEnabled());
    EXPECT_EQ(row->inlineButtons()[0]->displayText(), "Run & go");
    ASSERT_TRUE(content->cardActions());
    EXPECT_FALSE(content->cardActions()->buttons()[0]->isEnabled());
}

TEST_F(CardViewTest, AThousandItemsBuildFiftyViewsAndAMoreLine)
{
    std::vector<CardData> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back(item("i" + std::to_string(i), CardValue::number(i)));
    CardView tile(card("Many", CardSource::push("many"), CardFetchResult::structured(items, 1)), minimal(),
                  services());
    CardContentView *content = tile.content();
    // Only the first 50 of the 1000 items get views; the more line reports the remaining 1000 − 50
    // = 950.
    EXPECT_EQ(content->findChildren<CardItemView *>().size(), 50);
    ASSERT_TRUE(content->moreLine());
    EXPECT_EQ(content->moreLine()->text(), "+950 more");

    // Fewer again: the line goes.
    CardState few = card("Many", CardSource::push("many"), CardFetchResult::structured({ items[0] }, 1));
    // Once a single item remains, the more line must be removed, not just hidden.
    tile.setCardState(few);
    settle();
    EXPECT_FALSE(content->moreLine());
}

TEST_F(CardViewTest, AgentCardShowsTheAgentViewAndZoomsWithoutMenu)
{
    CardView tile(card("Claude", CardSource::push("ai-claude"), CardFetchResult::awaitingPush()), minimal(),
                  services());
    tile.resize(300, 160);
    tile.show();
    AIAgentCardView *view = tile.agentView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    // The tracker id is the push id without its "ai-" prefix.
    EXPECT_EQ(view->trackerId(), "claude");
    // No tracker has that id and no manager gives figures: its id as name, loading.
    EXPECT_EQ(view->nameLabel()->text(), "claude");
    EXPECT_TRUE(view->loadingRow()->isVisible());
    // The agent view stands in for the tile's own name label, toolbar and context menu.
    EXPECT_FALSE(tile.nameLabel()->isVisible());
    EXPECT_TRUE(tile.toolbarButtons().isEmpty());
    EXPECT_EQ(tile.createContextMenu(), nullptr);

    // Another card in the same tile: the agent view goes.
    tile.setCardState(card("Build", CardSource::push("build"), CardFetchResult::awaitingPush()));
    EXPECT_EQ(tile.agentView(), nullptr);
    tile.setCardState(card("Codex", CardSource::push("ai-codex"), CardFetchResult::awaitingPush()));
    ASSERT_TRUE(tile.agentView());
    EXPECT_EQ(tile.agentView()->nameLabel()->text(), "Codex CLI");

    // Hover starts a zoom that settles at a scale of 1.01; leaving animates it back to exactly
    // 1.0.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.isHovering());
    EXPECT_TRUE(waitUntil([&] { return std::abs(tile.scale() - 1.01) < 1e-6; }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tile, &leave);
    EXPECT_TRUE(waitUntil([&] { return tile.scale() == 1.0; }));
}

TEST_F(CardViewTest, TileLooksRight)
{
    QWidget host;
    QPalette grey = host.palette();
    grey.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
    host.setPalette(grey);
    host.setAutoFillBackground(true);
    host.resize(400, 760);
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    // The name carries markup and overflows, to check that labels show it literally and that it
    // does not widen the tile.
    CardState stale =
        card("Web <b>server</b> with a long name that does not fit", CardSource::pull(PullMode::http),
             CardFetchResult::structured(
                 {
                     item("cpu", CardValue::number(42), "CPU"),
                     item("mem", CardValue::number(1234567), "Memory"),
                     item("st", CardValue::status("Up", StatusLevel::success), "State"),
                     item("t", CardValue::defaultFor(CardValueType::table), "Table"),
                 },
                 2));
    stale.isStale = true;
    stale.currentError = CardState::CurrentError { "Timed out", CardErrorType::timeout };
    // The edit slot is empty, while refresh, delete, menu-bar toggle and hide are set.
    auto *tile = new CardView(stale,
                              { [] {},
                                [] {},
                                {},
                                [] {},
                                [] {
                                } },
                              services());
    column->addWidget(tile);
    CardState simple = card("Simple", CardSource::push("s"), CardFetchResult::simple("Hello there"));
    auto *second = new CardView(simple, minimal(), services());
    second->setSelected(true);
    column->addWidget(second);
    column->addStretch(1);
    host.show();
    settle();

    EXPECT_TRUE(tile->staleBanner()->isVisible());
    // An empty table shows its own view with its title and the "No data" state.
    auto *table = dynamic_cast<TableCardItemView *>(tile->content()->itemView({ ItemPlace::fullWidth, "t", 0 }));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->headerRow()->titleLabel()->text(), "Table");
    EXPECT_TRUE(table->model().empty);
    // Every label in the host shows plain text, so no card text can be read as markup.
    for (QLabel *label : host.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(tile->nameLabel()->text(), QString::fromStdString(stale.config.name));
    // At rest the toolbar is fully transparent but still laid out.
    EXPECT_EQ(tile->toolbarOpacity(), 0.0);

    const QImage image = host.grab().toImage();
    EXPECT_TRUE(image.save(artefact("card_view.png")));
    // The tile's own background is painted white over the grey host, inside its rounded corner
    // but not at the very corner.
    const QRect box = tile->geometry();
    // A point 30 px in from the left and 4 px above the bottom lies inside the rounded shape and
    // is painted white. The pixel one step in from the top-left corner lies outside the curve.
    EXPECT_EQ(image.pixelColor(box.left() + 30, box.bottom() - 4), QColor(255, 255, 255));
    EXPECT_NE(image.pixelColor(box.left() + 1, box.top() + 1), QColor(255, 255, 255));

    // Under the pointer the toolbar fades in; away, it is invisible but keeps its width.
    const int nameWidth = tile->nameLabel()->width();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(
        waitUntil([&] { return tile->toolbarOpacity() == 1.0 && std::abs(tile->scale() - 1.01) < 1e-6; }));
    // The name label keeps its width on hover, because the hidden toolbar already held its space.
    EXPECT_EQ(tile->nameLabel()->width(), nameWidth);
    EXPECT_TRUE(host.grab().save(artefact("card_view_hover.png")));

    // A switch to dark repaints the tile dark and its name light.
    host.setPalette(paletteFor(ColorScheme::dark));
    settle();
    EXPECT_GT(tile->nameLabel()->palette().color(QPalette::WindowText).lightness(), 200);
    const QImage dark = host.grab().toImage();
    EXPECT_TRUE(dark.save(artefact("card_view_dark.png")));
    EXPECT_LT(dark.pixelColor(box.left() + 30, box.bottom() - 4).lightness(), 60);
}

TEST(CardViewSymbols, EverySymbolTheTileNamesIsDrawn)
{
    const std::vector<std::string> names = { "arrow.clockwise",
                                             "menubar.dock.rectangle",
                                             "eye",
                                             "eye.slash",
                                             "trash",
                                             "cloud.fill",
                                             "icloud.slash",
                                             "pencil",
                                             "pin",
                                             "pin.slash",
                                             "rectangle.topthird.inset.filled" };
    // Each symbol gets a 40 px cell and is drawn into a 32 px box inset by 4. paint reports false
    // for a name it cannot draw.
    QImage strip(int(names.size()) * 40, 40, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(SymbolCatalog::paint(painter, QRectF(i * 40.0 + 4, 4, 32, 32), names[i], Qt::black))
            << names[i];
    painter.end();
    EXPECT_TRUE(strip.save(artefact("card_view_symbols.png")));
}

TEST_F(CardViewTest, LongTextsOfPlainItemFacesDoNotWidenTheTile)
{
    // A message and a long link go to the plain face; neither may push the tile wider.
    const std::string word(400, 'x');
    LinkData link;
    link.url = "https://example.com/" + word;
    CardView tile(
        card("Long", CardSource::push("long"),
             CardFetchResult::structured(
                 { item("m", CardValue::message(word), word), item("l", CardValue::link(link), "Link") }, 1)),
        minimal(), services());
    tile.resize(360, 200);
    tile.show();
    settle();
    // The minimum size hint must stay below the tile's width, so the long texts cannot force the
    // tile wider.
    EXPECT_LT(tile.minimumSizeHint().width(), 360);
    EXPECT_LE(tile.content()->width(), 360);
    // The link's address is cut in the middle within the tile.
    auto *linkView = dynamic_cast<LinkCardItemView *>(tile.content()->itemView({ ItemPlace::list, "l", 0 }));
    ASSERT_TRUE(linkView);
    EXPECT_LE(linkView->linkLabel()->width(), 360);
    // With room enough, the message's bubble gets the height of all its wrapped lines.
    tile.resize(360, 1000);
    settle();
    auto *message = dynamic_cast<MessageCardItemView *>(tile.content()->itemView({ ItemPlace::list, "m", 0 }));
    ASSERT_TRUE(message);
    MessageBubble *bubble = message->bubble();
    EXPECT_LE(bubble->width(), 360);
    // More than five line heights shows the message wrapped onto many lines rather than being cut
    // to one.
    EXPECT_GT(bubble->height(), 5 * bubble->fontMetrics().height());
    EXPECT_GE(bubble->height(), bubble->heightForWidth(bubble->width()));
    EXPECT_TRUE(tile.grab().save(artefact("card_view_long_texts.png")));
}

TEST_F(CardViewTest, ADeleteCallbackMayDestroyTheTile)
{
    CardView *tile = nullptr;
    // The delete callback destroys the tile and clears the pointer. The tile must do nothing with
    // itself after calling delete, whether from the button or from the menu.
    CardViewCallbacks callbacks { [] {},
                                  [&] {
                                      delete tile;
                                      tile = nullptr;
                                  },
                                  {},
                                  {},
                                  {} };
    const CardState state = card("Gone", CardSource::pull(PullMode::http), CardFetchResult::simple("1"));
    tile = new CardView(state, callbacks, services());
    // The trash button is the last toolbar button.
    tile->toolbarButtons().back()->click();
    EXPECT_EQ(tile, nullptr);

    tile = new CardView(state, callbacks, services());
    std::unique_ptr<QMenu> menu(tile->createContextMenu());
    menuAction(*menu, "Delete")->trigger();
    EXPECT_EQ(tile, nullptr);
}

TEST_F(CardViewTest, FadingToolbarShowsTheTileAroundItsButtons)
{
    CardView tile(card("Pull", CardSource::pull(PullMode::http), CardFetchResult::simple("1")),
                  { [] {},
                    [] {},
                    {},
                    [] {},
                    [] {
                    } },
                  services());
    tile.resize(360, 120);
    tile.show();
    settle();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&tile, &enter);
    // Waits for a point mid-fade, when the toolbar is neither invisible nor opaque.
    ASSERT_TRUE(waitUntil([&] { return tile.toolbarOpacity() > 0.2 && tile.toolbarOpacity() < 0.9; }));
    const QImage image = tile.grab().toImage();
    // The toolbar widget is the grandparent of its buttons.
    QWidget *toolbar = tile.toolbarButtons().front()->parentWidget()->parentWidget();
    // Past the slide offset, above the first symbol.
    const QPoint corner = toolbar->mapTo(&tile, QPoint(12, 1));
    // Mid-fade, that toolbar pixel must match the tile's background in the same row. The fading
    // toolbar therefore shows the tile through it rather than a ground of its own.
    EXPECT_EQ(image.pixelColor(corner), image.pixelColor(tile.width() / 2, corner.y()));
}

// The list takes a tile's hover away by itself when the pointer is no longer over it (a sheet
// closed over the tile, a scroll), while the row that was under the pointer keeps its zoom until
// the pointer comes back. The tile at rest still draws that row, and Qt warns nothing.
TEST_F(CardViewTest, AZoomedRowIsDrawnInsideATileAtRest)
{
    // Collects every Qt warning logged while this object lives, so the end of the test can require
    // none.
    const quillpane::test::QtWarnings warnings;
    QWidget host;
    host.resize(400, 260);
    auto *column = new QVBoxLayout(&host);
    auto *tile = new CardView(card("Build", CardSource::push("build"),
                                   CardFetchResult::structured({ item("a", CardValue::text("one"), "Alpha"),
                                                                 item("b", CardValue::text("two"), "Beta") },
                                                               1)),
                              minimal(), services());
    column->addWidget(tile);
    column->addStretch(1);
    host.show();
    settle();
    auto *row = dynamic_cast<StructuredCardItemView *>(tile->content()->itemView({ ItemPlace::list, "b", 0 }));
    ASSERT_TRUE(row);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The enter event goes to the row only, so the row zooms while the tile stays at rest.
    QCoreApplication::sendEvent(row, &enter);
    // A zoomed row carries a graphics effect; this is the state the tile at rest must still draw
    // correctly.
    ASSERT_TRUE(waitUntil([&] { return row->scale() > 1.0 && row->graphicsEffect(); }));
    ASSERT_EQ(tile->scale(), 1.0);

    const QImage image = host.grab().toImage();
    EXPECT_TRUE(image.save(artefact("card_view_zoomed_row_in_resting_tile.png")));
    // The row's title is drawn: dark ink on the tile's white ground.
    const QRect title = row->titleLabel()->geometry().translated(row->mapTo(&host, QPoint()));
    // Counts dark pixels (lightness below 128) inside the title's rectangle in host coordinates.
    // More than 10 means the title was drawn.
    int ink = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            ink += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(ink, 10) << "the zoomed row is blank";
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.text();
}
