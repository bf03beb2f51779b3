// A card action end to end on the real card engine: the card's data carries its actions, a run
// sends the request with the card's own credentials and the card is fetched again before the
// outcome arrives.

#include "actions/ActionExecutor.h"
#include "actions/ActionTokenManager.h"
#include "engine/PullEngineFixture.h"

using namespace quillpane;

namespace {

// An empty subclass gives these tests their own suite name over the pull-engine fixture.
class ActionOnPullCardTest : public PullEngineFixture
{
};

TEST_F(ActionOnPullCardTest, RunSendsWithCardCredentialsAndRefreshesTheCard)
{
    // The action path answers 204. Every other path returns card data with one card-level action
    // and one item-level action.
    server.handler = [](const FixtureRequest &request) {
        if (request.path() == "/act")
            return FixtureResponse::text(204, "");
        return FixtureResponse::json(200, R"({
            "items": [{"id": "i1", "title": "Deploy", "type": "text", "value": "idle",
                       "actions": [{"id": "redeploy", "label": "Redeploy",
                                    "exec": {"type": "http", "url": "/act"}}]}],
            "actions": [{"id": "go", "label": "Go",
                         "exec": {"type": "http", "url": "https://replaced.test/", "method": "post"},
                         "result": {"message": "Done"}}]
        })");
    };
    makeManager();
    CardConfig card = httpCard("Deploys");
    card.authType = AuthType::bearer;
    card.bearerToken = "card-secret";
    manager->addCard(card);
    // Waits until the engine has fetched the card and parsed its actions.
    ASSERT_TRUE(test::waitUntil([&] { return manager->state(card.id) && manager->state(card.id)->actions; }));
    const CardState &state = *manager->state(card.id);
    // The card-level list holds only "go". The item's "redeploy" action is kept on the item
    // itself.
    ASSERT_EQ(state.actions->size(), 1u);
    ASSERT_TRUE(state.result.asStructured());
    ASSERT_EQ(state.result.asStructured()->items.size(), 1u);
    const CardData item = state.result.asStructured()->items.front();
    ASSERT_TRUE(item.actions);
    EXPECT_EQ(item.actions->front().id, "redeploy");

    // The provider returns no token. This card authenticates with its own bearer token.
    ActionTokenManager tokens({ session, clock, [] { return std::nullopt; }, std::nullopt });
    ActionExecutor::Services services { session, oauth2, tokens };
    // Refreshes go through the card manager, and done fires once the card has been fetched again.
    services.refreshCard = [this](const Uuid &id, std::function<void()> done) {
        manager->refreshCard(id, std::move(done));
    };
    ActionExecutor executor(std::move(services));

    CardAction action = state.actions->front();
    // The URL is swapped for one on the fixture server. ${item.title} becomes "Deploy".
    action.exec.url = server.url("/act?item=${item.title}").toStdString();
    server.requests.clear();
    std::optional<ActionOutcome> outcome;
    executor.execute(action, ActionContext::make(state.config, item), nullptr,
                     [&](ActionOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    // The message "Done" comes from the card-level action's result, even though the server
    // answered 204 with no body.
    EXPECT_EQ(*outcome, ActionOutcome::success("Done"));

    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].target, "/act?item=Deploy");
    EXPECT_EQ(server.requests[0].method, "POST");
    EXPECT_EQ(server.requests[0].header("Authorization"), QByteArray("Bearer card-secret"));
    // The refresh's fetch came before the outcome.
    EXPECT_EQ(server.requests[1].path(), "/data");
}

} // namespace
