/*
 * Tests CredentialManager and a card manager over a fake secret store. A stored "user:password"
 * item is split into a basic-auth pair, or into none when a part is empty. Save adds the item the
 * first time, updates it later, deletes it on an empty value and reports a refused write. A card
 * keeps one keyring item per authentication kind, named by a kind prefix and the card id, as its
 * settings change.
 */
#include "engine/CardManagerFixture.h"
#include "engine/CredentialManager.h"

namespace quillpane {
namespace {

TEST(CredentialManagerTest, BasicItemsSplitAtTheFirstColonAfterTheUserName)
{
    // Leading colons are skipped, the user name ends at the next colon and the rest, colons
    // included, is the password, so "ann::pw" gives ":pw". An empty user name or password, or no
    // colon after the name, gives no pair.
    const std::vector<std::pair<std::string, std::optional<std::pair<std::string, std::string>>>> cases {
        { "ann:pw", std::pair<std::string, std::string> { "ann", "pw" } },
        { "ann:p:w:", std::pair<std::string, std::string> { "ann", "p:w:" } },
        { "::ann:pw", std::pair<std::string, std::string> { "ann", "pw" } },
        { "ann::pw", std::pair<std::string, std::string> { "ann", ":pw" } },
        { "ann:", std::nullopt },
        { ":pw", std::nullopt },
        { "ann", std::nullopt },
        { ":", std::nullopt },
    };
    FakeSecretStore store;
    CredentialManager credentials(store);
    const Uuid id = Uuid::random();
    for (const auto &[stored, expected] : cases) {
        SCOPED_TRACE(stored);
        store.items[{ keychain::kCredentialsService, "action-basic-" + id.toString() }] = stored;
        EXPECT_EQ(credentials.loadActionBasicAuth(id), expected);
    }
    // Only the "action-basic-" item was written, so the card's own "basic-" item is still absent:
    // the two kinds never share an item.
    EXPECT_EQ(credentials.loadBasicAuth(id), std::nullopt);
}

TEST(CredentialManagerTest, SaveUpdatesInPlaceDeletesOnEmptyAndReportsFailure)
{
    FakeSecretStore store;
    CredentialManager credentials(store);
    EXPECT_TRUE(credentials.save("one", "bearer-X"));
    EXPECT_TRUE(credentials.save("two", "bearer-X"));
    // The second save found the item under this name and updated it instead of adding another.
    EXPECT_EQ(store.adds, 1);
    EXPECT_EQ(store.updates, 1);
    EXPECT_EQ(credentials.load("bearer-X"), "two");

    store.failNextWrite(SecretWriteResult::Outcome::UpdateFailed);
    testing::internal::CaptureStdout();
    // A refused update makes save return false and print the status with its message. The earlier
    // value stays readable.
    EXPECT_FALSE(credentials.save("three", "bearer-X"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CredentialManager: Failed to update a keyring item: 2 (fake failure)\n");
    EXPECT_EQ(credentials.load("bearer-X"), "two");

    // An empty value deletes the item rather than storing an empty text.
    EXPECT_TRUE(credentials.save("", "bearer-X"));
    EXPECT_EQ(credentials.load("bearer-X"), std::nullopt);
}

class CardCredentialsTest : public CardManagerFixture
{
};

TEST_F(CardCredentialsTest, ItemsFollowTheAuthenticationKind)
{
    auto manager = makeManager();
    CardConfig card = makeCard("C");
    const std::string id = card.id.toString();
    card.authType = AuthType::basic;
    card.basicUsername = "ann";
    card.basicPassword = "pw";
    card.actionAuth = ActionAuthConfig { AuthType::basic, "act", "pw2", std::nullopt };
    add(*manager, card);
    // The card's basic auth and its action's basic auth each get their own item, in
    // "user:password" form.
    EXPECT_EQ(secret("basic-" + id), "ann:pw");
    EXPECT_EQ(secret("action-basic-" + id), "act:pw2");

    // Switching to bearer leaves the basic item until the card drops authentication.
    card.authType = AuthType::bearer;
    card.bearerToken = "tok";
    card.actionAuth.reset();
    manager->updateCard(card);
    EXPECT_EQ(secret("basic-" + id), "ann:pw");
    EXPECT_EQ(secret("bearer-" + id), "tok");
    // Dropping the action auth deletes its item at once.
    EXPECT_EQ(secret("action-basic-" + id), "<none>");

    card.bearerToken = "";
    manager->updateCard(card);
    // An empty bearer token deletes the bearer item.
    EXPECT_EQ(secret("bearer-" + id), "<none>");

    card.authType = AuthType::none;
    card.actionAuth = ActionAuthConfig { AuthType::bearer, std::nullopt, std::nullopt, "act-tok" };
    manager->updateCard(card);
    // Only with no authentication at all is the stale basic item removed. The action's bearer
    // token is stored under the "action-bearer-" name.
    EXPECT_EQ(secret("basic-" + id), "<none>");
    EXPECT_EQ(secret("action-bearer-" + id), "act-tok");
}

} // namespace
} // namespace quillpane
