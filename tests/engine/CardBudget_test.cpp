// What the cards keep is bounded per card and for all cards together: a push past either
// bound is refused with its reason and its card keeps what it had; every result the store
// records, pulled, pushed, restored or cleared, is counted, and a card that is gone is not.
#include "engine/CardBudget.h"
#include "engine/CardManagerFixture.h"
#include "model/Json.h"
#include "model/KeptBytes.h"
#include "model/records/PushData.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using Outcome = CardBudget::Claim::Outcome;

TEST(CardBudget, ClaimsAgainstBothBounds)
{
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    CardBudget budget(100, 250);
    budget.setCards({ { "a", a }, { "b", b }, { "a", c } }, { a, b, c });

    struct Step
    {
        const char *card;
        std::size_t bytes;
        Outcome outcome;
        std::size_t total; // after the step
        const char *says = ""; // part of the refusal
    };
    const Step steps[] = {
        { "a", 100, Outcome::taken, 100 },
        { "a", 101, Outcome::refused, 100, "card 'a' would keep" },
        { "b", 100, Outcome::taken, 200 },
        { "a", 90, Outcome::taken, 190 }, // replaces what the card kept
        { "b", 100, Outcome::taken, 190 }, // the same again
        { "x", 10, Outcome::unknownCard, 190 },
        { "a", 100, Outcome::taken, 200 },
    };
    for (const Step &step : steps) {
        const CardBudget::Claim claim = budget.claimPush(step.card, step.bytes);
        EXPECT_EQ(claim.outcome, step.outcome) << step.card << " " << step.bytes;
        EXPECT_EQ(budget.total(), step.total) << step.card << " " << step.bytes;
        EXPECT_NE(claim.message.find(step.says), std::string::npos) << claim.message;
    }
    // The second card of identifier "a" is never reached by a push; claimed by its id it is.
    EXPECT_EQ(budget.of(c), 0u);
    budget.set(c, 40);
    EXPECT_EQ(budget.total(), 240u);

    const CardBudget::Claim full = budget.claim(c, "c", 60);
    EXPECT_EQ(full.outcome, Outcome::refused);
    EXPECT_NE(full.message.find("all cards together would keep"), std::string::npos) << full.message;
    EXPECT_EQ(budget.claim(c, "c", 50).outcome, Outcome::taken) << "exactly at the bound";
    EXPECT_EQ(budget.total(), 250u);

    // Past the bound (set() is never refused), a push that makes room is still let in.
    budget.set(b, 100);
    budget.set(a, 100);
    EXPECT_EQ(budget.total(), 250u);
    budget.set(c, 90);
    EXPECT_EQ(budget.claim(c, "c", 80).outcome, Outcome::taken);
    EXPECT_EQ(budget.claim(c, "c", 85).outcome, Outcome::refused);

    // Cards that are gone are no longer counted.
    budget.setCards({ { "a", a } }, { a });
    EXPECT_EQ(budget.total(), 100u);
    EXPECT_EQ(budget.claimPush("b", 1).outcome, Outcome::unknownCard);
}

TEST(CardBudget, RefusalsSayWhatTheBoundsAre)
{
    const Uuid a = Uuid::random();
    CardBudget budget;
    budget.setCards({ { "big", a } }, { a });
    EXPECT_EQ(budget.claimPush("big", 16'400'000).message,
              "Push refused: card 'big' would keep 15.6 MiB, more than the 4 MiB one card may keep. The card "
              "keeps its previous data.");
    for (int i = 0; i < 8; ++i)
        budget.set(Uuid::random(), pushbounds::kMaxCardBytes);
    EXPECT_EQ(budget.claimPush("big", 100'000).message,
              "Push refused: all cards together would keep 32.1 MiB, more than the 32 MiB they may keep in all. "
              "Card 'big' keeps its previous data.");
}

// A push of `items` text items of `bytes` each to the push card "p<n>".
PushData textPush(int card, int items, std::size_t bytes, char fill = 'x')
{
    Json list = Json::array();
    for (int i = 0; i < items; ++i)
        list.push_back({ { "id", "i" + std::to_string(i) }, { "title", "T" }, { "type", "text" },
                         { "value", std::string(bytes, fill) } });
    return PushData::fromJson({ { "card", "p" + std::to_string(card) }, { "items", list } });
}

class StoreBudget : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        maxCardBytes = 10'000;
        maxAllCardsBytes = 25'000;
        manager = makeManager();
        for (int i = 0; i < 4; ++i) {
            cards.push_back(makeCard("P" + std::to_string(i), CardSource::push("p" + std::to_string(i))));
            add(*manager, cards.back());
        }
    }
    std::string firstText(int card) const
    {
        const auto *structured = manager->state(cards[static_cast<std::size_t>(card)].id)->result.asStructured();
        return structured ? structured->items.front().value.get<CardValueType::text>() : std::string("<none>");
    }

    std::unique_ptr<CardManager> manager;
    std::vector<CardConfig> cards;
};

TEST_F(StoreBudget, PushesPastEitherBoundAreRefusedAndTheCardKeepsWhatItHad)
{
    EXPECT_EQ(manager->handlePush(textPush(0, 2, 4000, 'a'), false), std::nullopt);
    EXPECT_EQ(firstText(0), std::string(4000, 'a'));
    const std::size_t kept = pushbounds::keptBytes(textPush(0, 2, 4000, 'a'));
    EXPECT_EQ(manager->budget().total(), kept);

    // One card past its own bound.
    const auto tooBig = manager->handlePush(textPush(0, 3, 4000, 'b'), false);
    ASSERT_TRUE(tooBig);
    EXPECT_NE(tooBig->find("one card may keep"), std::string::npos) << *tooBig;
    EXPECT_EQ(firstText(0), std::string(4000, 'a'));

    // All cards past theirs: the third card of 8 KB does not fit beside two others.
    EXPECT_EQ(manager->handlePush(textPush(1, 2, 4000, 'c'), false), std::nullopt);
    EXPECT_EQ(manager->handlePush(textPush(2, 1, 3000, 'd'), false), std::nullopt);
    const auto full = manager->handlePush(textPush(3, 2, 4000, 'e'), false);
    ASSERT_TRUE(full);
    EXPECT_NE(full->find("all cards together"), std::string::npos) << *full;
    EXPECT_NE(full->find("Card 'p3' keeps its previous data"), std::string::npos) << *full;
    EXPECT_TRUE(manager->state(cards[3].id)->result.isAwaitingPush());
    EXPECT_LE(manager->budget().total(), maxAllCardsBytes);

    // Clearing a card makes room.
    manager->clearCardData(cards[1].id);
    EXPECT_EQ(manager->handlePush(textPush(3, 2, 4000, 'e'), false), std::nullopt);
    EXPECT_EQ(firstText(3), std::string(4000, 'e'));
}

TEST_F(StoreBudget, EveryResultIsCountedAndCardsThatAreGoneAreNot)
{
    const CardConfig pulled = makeCard("Pulled", CardSource::pull(PullMode::script));
    add(*manager, pulled);
    manager->updateState(pulled.id, CardFetchResult::simple(std::string(5000, 's')));
    EXPECT_EQ(manager->budget().of(pulled.id), 5000u);
    // A failure after it keeps the good data, stale, and its count.
    manager->updateState(pulled.id, CardFetchResult::error("down", CardErrorType::serverError));
    EXPECT_EQ(manager->budget().of(pulled.id), 5000u);

    EXPECT_EQ(manager->handlePush(textPush(0, 1, 6000), false), std::nullopt);
    EXPECT_EQ(manager->budget().total(), 5000u + pushbounds::keptBytes(textPush(0, 1, 6000)));

    // Deleted, a card still counts while it can come back; once purged it is gone. (Given the
    // list's own definition, deleting takes that card only.)
    manager->deleteCard(*manager->config(cards[0].id));
    EXPECT_EQ(manager->cardConfigs().size(), 4u);
    EXPECT_EQ(manager->cardStates().size(), 4u);
    EXPECT_GT(manager->budget().of(cards[0].id), 6000u);
    manager->undoDelete();
    EXPECT_GT(manager->budget().of(cards[0].id), 6000u);
    manager->deleteCard(*manager->config(cards[0].id));
    manager->purgeDeletedCard();
    EXPECT_EQ(manager->budget().of(cards[0].id), 0u);
    EXPECT_EQ(manager->budget().total(), 5000u);

    // Restored results are counted as well.
    cache.setEntry(cards[1].id, CachedCardState { CardFetchResult::simple(std::string(700, 'r')), clock.now() });
    manager->restoreCachedStates();
    EXPECT_EQ(manager->budget().of(cards[1].id), 700u);
}

TEST(KeptBytes, CountsTextsAndElementsOfAPushAndOfWhatItBecomes)
{
    const PushData push = PushData::fromJson(json::parse(R"({"card":"c","items":[
        {"id":"a","title":"Title","type":"text","value":"0123456789"},
        {"id":"b","title":"Rows","type":"list","value":[{"text":"one"},{"text":"two"}]}]})"));
    // Texts: "a" "Title" "text" "0123456789" | "b" "Rows" "list", the rows' keys and texts.
    const std::size_t texts = 1 + 5 + 4 + 10 + 1 + 4 + 4 + (4 + 3) * 2;
    const std::size_t elements = 2 /* items */ + 2 /* rows */ + 2 /* members */;
    EXPECT_EQ(pushbounds::keptBytes(push), texts + elements * pushbounds::kElementBytes);

    // The card's items count about the same: their texts, without the pushed kind names and
    // keys, and the same elements less the members.
    const CardFetchResult result = CardFetchResult::structured(push.toCardItems(false, std::nullopt, std::nullopt), 2);
    EXPECT_EQ(pushbounds::keptBytes(result), 1 + 5 + 10 + 1 + 4 + 3 + 3 + 4 * pushbounds::kElementBytes);
    EXPECT_EQ(pushbounds::keptBytes(CardFetchResult::simple("hello")), 5u);
    EXPECT_EQ(pushbounds::keptBytes(CardFetchResult::error("a long message", CardErrorType::timeout)), 0u);
}

} // namespace
} // namespace quillpane
