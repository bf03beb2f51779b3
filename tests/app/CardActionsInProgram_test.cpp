// Card actions end to end in one process: an HTTP card whose response carries card and item
// actions shows them on its tile; a click sends the action request with the card's own
// credentials (same origin), the button shows "Done", and the card is fetched again.

#include "engine/PullEngineFixture.h"

#include "actions/ActionExecutor.h"
#include "actions/ActionTokenManager.h"
#include "ui/actions/ActionButtonView.h"
#include "ui/actions/CardActionsBar.h"
#include "ui/actions/ExecutorActionRunner.h"
#include "ui/actions/ItemActionButtons.h"
#include "ui/main/CardContentView.h"
#include "ui/main/CardView.h"

#include <QTest>

using namespace quillpane;

namespace {

// Runs card actions through the fixture's card manager and HTTP server, using a real executor
// wrapped in the runner that the tiles use.
class CardActionsInProgram : public PullEngineFixture
{
protected:
    ActionTokenManager actionTokens { CloudTokenManager::Services { session, clock, [] { return std::nullopt; }, std::nullopt } };
    std::unique_ptr<ActionExecutor> executor;
    std::unique_ptr<ExecutorActionRunner> runner;

    // Must be called after makeManager, because the refresh callback keeps the manager pointer it
    // reads here.
    void makeRunner()
    {
        CardManager *cards = manager.get();
        // Refreshes go to CardManager::refreshCard with the run's completion callback, so a run
        // finishes only once its card has been fetched again. Push notifications complete at once.
        executor = std::make_unique<ActionExecutor>(ActionExecutor::Services {
            session, oauth2, actionTokens,
            [cards](const Uuid &id, std::function<void()> done) { cards->refreshCard(id, std::move(done)); },
            [](const PushNotification &, std::function<void()> done) { done(); } });
        runner = std::make_unique<ExecutorActionRunner>(*executor);
    }
};

} // namespace

TEST_F(CardActionsInProgram, ClickSendsTheRequestShowsDoneAndRefreshesTheCard)
{
    // /data answers with one item action and one card action; every other path answers 204 with no
    // body.
    reply = [](const FixtureRequest &r) {
        if (r.path() == "/data")
            return FixtureResponse::json(200, R"({
                "items": [{"id": "job", "title": "Nightly", "type": "text", "value": "green",
                           "actions": [{"id": "rerun", "label": "Rerun",
                                        "exec": {"type": "http", "url": "/rerun"}}]}],
                "actions": [{"id": "deploy", "label": "Deploy",
                             "exec": {"type": "http", "url": "SERVER/deploy?card=${card.name}", "method": "post"}}]
            })");
        return FixtureResponse::text(204, "");
    };
    // The action's URL names this server; the response text carries a placeholder for it.
    const QByteArray base = server.url("/").chopped(1).toUtf8();
    auto previous = reply;
    // Wraps the first reply so each response body has SERVER replaced before it is sent.
    reply = [previous, base](const FixtureRequest &r) {
        FixtureResponse response = previous(r);
        response.body.replace("SERVER", base);
        return response;
    };
    makeManager();
    makeRunner();
    CardConfig config = httpCard("Builds");
    config.authType = AuthType::bearer;
    config.bearerToken = "card-secret";
    manager->addCard(config);
    // Waits for the card's first fetch to settle before any tile is built from its state.
    ASSERT_TRUE(settled(config.id));

    CardTileServices services;
    services.actions = ActionServices { runner.get(), &scheduler };
    CardView tile(state(config.id), {}, services);
    tile.resize(360, 200);
    tile.show();
    CardContentView *content = tile.content();
    ASSERT_TRUE(content->cardActions());
    ASSERT_EQ(content->cardActions()->buttons().size(), 1u);
    ASSERT_TRUE(content->itemActions({ ItemPlace::list, "job", 0 }));
    EXPECT_EQ(content->itemActions({ ItemPlace::list, "job", 0 })->inlineButtons()[0]->displayText(), "Rerun");

    // Counts the /data fetches so far, so the refresh caused by the click can be counted on its
    // own.
    const int fetchesBefore = std::count_if(server.requests.begin(), server.requests.end(),
                                            [](const FixtureRequest &r) { return r.path() == "/data"; });
    ActionButtonView *deploy = content->cardActions()->buttons()[0];
    EXPECT_TRUE(deploy->isEnabled());
    QTest::mouseClick(deploy, Qt::LeftButton);
    // The button enters the loading state as soon as it is clicked, before any reply arrives.
    EXPECT_EQ(deploy->state(), ActionExecutionState::loading());
    ASSERT_TRUE(test::waitUntil([&] { return deploy->state().phase != ActionExecutionState::Phase::loading; }));
    EXPECT_EQ(deploy->state(), ActionExecutionState::success({}));
    EXPECT_EQ(deploy->displayText(), "Done");

    const auto sent = std::find_if(server.requests.begin(), server.requests.end(),
                                   [](const FixtureRequest &r) { return r.path() == "/deploy"; });
    ASSERT_NE(sent, server.requests.end());
    EXPECT_EQ(sent->method, "POST");
    // ${card.name} in the action URL is filled in with the card's name, "Builds".
    EXPECT_EQ(sent->target, "/deploy?card=Builds");
    // The action request carries the card's own bearer token.
    EXPECT_EQ(sent->header("Authorization"), QByteArray("Bearer card-secret"));
    // The run ended only after the card's refresh fetch.
    const int fetchesAfter = std::count_if(server.requests.begin(), server.requests.end(),
                                           [](const FixtureRequest &r) { return r.path() == "/data"; });
    // Exactly one extra /data fetch happened: the refresh that the run waited for.
    EXPECT_EQ(fetchesAfter, fetchesBefore + 1);
}
