// What the cards keep is bounded per card and for all cards together: a push past either
// bound is refused with its reason and its card keeps what it had; every result the store
// records, pulled, pushed, restored or cleared, is counted, and a card that is gone is not.
#include "engine/CardBudget.h"
#include "engine/CardManagerFixture.h"
#include "model/Json.h"
#include "model/KeptBytes.h"
#include "model/records/PushData.h"

#include <gtest/gtest.h>

#include <deque>

namespace quillpane {
namespace {

using Outcome = CardBudget::Claim::Outcome;

TEST(CardBudget, ClaimsAgainstBothBounds)
{
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    CardBudget budget(100, 250);
    budget.setCards({ { "a", a }, { "b", b }, { "a", c } }, { a, b, c });

    // Pushes claimed on one thread and applied later on another, in the order they came: a
    // card counts the largest of what it keeps and what its waiting pushes leave it keeping.
    enum class Op { claimPush, apply };
    struct Step
    {
        Op op;
        const char *card;
        std::size_t bytes;
        Outcome outcome; // claimPush
        std::size_t total; // after the step
        const char *says = ""; // part of the refusal
    };
    const Step steps[] = {
        { Op::claimPush, "a", 100, Outcome::taken, 100 },
        { Op::claimPush, "a", 101, Outcome::refused, 100, "card 'a' would keep" },
        { Op::claimPush, "b", 100, Outcome::taken, 200 },
        { Op::apply, "a", 100, {}, 200 },
        { Op::claimPush, "a", 30, Outcome::taken, 200 }, // waits: the card keeps 100 until it is applied
        { Op::apply, "a", 30, {}, 130 },
        { Op::claimPush, "a", 20, Outcome::taken, 130 },
        { Op::claimPush, "a", 90, Outcome::taken, 190 }, // a later, larger push to the same card
        { Op::apply, "a", 20, {}, 190 }, // the first one applied holds the room of the second
        { Op::claimPush, "b", 100, Outcome::taken, 190 },
        { Op::claimPush, "x", 10, Outcome::unknownCard, 190 },
        { Op::apply, "a", 90, {}, 190 },
        { Op::apply, "b", 100, {}, 190 },
        { Op::apply, "b", 100, {}, 190 },
    };
    for (const Step &step : steps) {
        const Uuid &card = std::string_view(step.card) == "a" ? a : b;
        if (step.op == Op::apply) {
            EXPECT_TRUE(budget.apply(card, step.bytes)) << step.card << " " << step.bytes;
        } else {
            const CardBudget::Claim claim = budget.claimPush(step.card, step.bytes);
            EXPECT_EQ(claim.outcome, step.outcome) << step.card << " " << step.bytes;
            EXPECT_NE(claim.message.find(step.says), std::string::npos) << claim.message;
        }
        EXPECT_EQ(budget.total(), step.total) << step.card << " " << step.bytes;
    }
    EXPECT_FALSE(budget.apply(a, 90)) << "applied once";
    EXPECT_EQ(budget.of(a), 90u);

    // The second card of identifier "a" is never reached by a push; recorded by its id it is.
    EXPECT_EQ(budget.of(c), 0u);
    budget.set(c, 40);
    EXPECT_EQ(budget.total(), 230u);
    const CardBudget::Claim full = budget.claim(c, "c", 61, "Result");
    EXPECT_EQ(full.outcome, Outcome::refused);
    EXPECT_NE(full.message.find("Result refused: all cards together would keep"), std::string::npos) << full.message;
    EXPECT_EQ(budget.claim(c, "c", 60).outcome, Outcome::taken) << "exactly at the bound";
    EXPECT_EQ(budget.total(), 250u);

    // Past the bound (set() is never refused), a result that makes room is still let in.
    budget.set(a, 100);
    budget.set(c, 90);
    EXPECT_EQ(budget.total(), 290u);
    EXPECT_EQ(budget.claim(c, "c", 80).outcome, Outcome::taken);
    EXPECT_EQ(budget.claim(c, "c", 85).outcome, Outcome::refused);
    EXPECT_EQ(budget.claimPush("a", 100).outcome, Outcome::taken) << "no larger than what the card keeps";

    // A waiting push whose identifier now reaches another card is no longer counted, nor
    // applied to its card; cards that are gone are no longer counted.
    budget.setCards({ { "a", c }, { "b", b } }, { a, b, c });
    EXPECT_EQ(budget.of(a), 100u);
    EXPECT_FALSE(budget.apply(a, 100));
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

// Pushes taken on the HTTP thread are claimed there and applied later, in order, on the main
// thread; other pushes are claimed in between. Applying one push must not give up the room a
// later push to the same card still holds.
TEST_F(StoreBudget, ClaimsInterleavedWithAppliesStayWithinTheBound)
{
    // A card's small push keeps about 4 KB, a large one about 9 KB: two large ones fit, three do not.
    enum Push { apply, small, large };
    struct Step
    {
        Push push;
        int card = 0; // not for apply: that applies the oldest push waiting
        bool taken = true;
    };
    const Step steps[] = {
        { small, 0 }, { large, 0 }, // a small push, then a larger one to the same card
        { apply }, // the small one applied: the larger one still holds its room
        { large, 1 }, { large, 2, false }, // so a third large card does not fit
        { apply }, { apply },
        { small, 0 }, { apply }, // once applied, a smaller push makes room
        { large, 2 }, { apply },
    };
    std::deque<std::pair<PushData, std::size_t>> waiting;
    for (const Step &step : steps) {
        if (step.push == apply) {
            ASSERT_FALSE(waiting.empty());
            const auto [push, bytes] = std::move(waiting.front());
            waiting.pop_front();
            EXPECT_EQ(manager->handlePush(push, false, bytes), std::nullopt);
        } else {
            PushData push = step.push == small ? textPush(step.card, 1, 4000) : textPush(step.card, 2, 4500);
            const std::size_t bytes = pushbounds::keptBytes(push);
            const CardBudget::Claim claim = manager->budget().claimPush(push.card, bytes);
            EXPECT_EQ(claim.outcome == CardBudget::Claim::Outcome::taken, step.taken) << push.card << " " << bytes;
            if (claim.outcome == CardBudget::Claim::Outcome::taken)
                waiting.emplace_back(std::move(push), bytes);
        }
        EXPECT_LE(manager->budget().total(), maxAllCardsBytes);
    }
    EXPECT_TRUE(waiting.empty());
    std::size_t kept = 0;
    for (const CardState &state : manager->cardStates())
        kept += pushbounds::keptBytes(state.result);
    EXPECT_LE(kept, maxAllCardsBytes);
    EXPECT_EQ(firstText(2), std::string(4500, 'x'));
}

// An import that replaces every card keeps the last one for Undo: what it keeps stays counted,
// so new pushes cannot take its room and Undo brings it back within the bound.
TEST_F(StoreBudget, ImportThenUndoStaysWithinTheBound)
{
    EXPECT_EQ(manager->handlePush(textPush(3, 2, 4000, 'o'), false), std::nullopt);
    const std::size_t old = manager->budget().total();
    manager->importCards(*manager->exportCards(false), CardImportMode::replace);
    ASSERT_TRUE(manager->deletedCard());
    EXPECT_EQ(manager->deletedCard()->config.id, cards[3].id);
    EXPECT_EQ(manager->budget().total(), old);

    std::vector<std::optional<std::string>> refusals;
    for (int card = 0; card < 3; ++card)
        refusals.push_back(manager->handlePush(textPush(card, 2, 4000), false));
    EXPECT_EQ(refusals[0], std::nullopt);
    EXPECT_EQ(refusals[1], std::nullopt);
    ASSERT_TRUE(refusals[2]);
    EXPECT_NE(refusals[2]->find("all cards together"), std::string::npos) << *refusals[2];

    ASSERT_TRUE(manager->undoDelete());
    EXPECT_GT(manager->budget().of(cards[3].id), 8000u);
    EXPECT_LE(manager->budget().total(), maxAllCardsBytes);
    const CardState *back = manager->state(cards[3].id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->result.asStructured()->items.front().value.get<CardValueType::text>(), std::string(4000, 'o'));
}

// A pulled result past what its card, or all cards, may keep is refused as a push is: the
// card keeps its previous data, shows why, and the state cache keeps what the card shows.
TEST_F(StoreBudget, PulledResultsPastTheBoundAreRefused)
{
    const CardConfig script = makeCard("Script", CardSource::pull(PullMode::script));
    add(*manager, script);
    ASSERT_EQ(work.running.size(), 1u);
    const auto finish = [&](CardFetchResult result) {
        ASSERT_FALSE(work.running.empty());
        CardPullWork::Completion done = std::move(work.running.front());
        work.running.pop_front();
        done(CardPullOutcome { .result = std::move(result) });
    };
    const auto cachedText = [&] {
        const CachedCardState *entry = cache.entry(script.id);
        return entry && entry->result.asSimple() ? entry->result.asSimple()->text : std::string("<none>");
    };

    // Past the card's bound with nothing before: the card shows why.
    finish(CardFetchResult::simple(std::string(12'000, 'a')));
    const CardState *state = manager->state(script.id);
    const CardFetchResult::Error *error = state->result.asError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message.rfind("Result refused: card 'Script' would keep ", 0), 0u) << error->message;
    EXPECT_NE(error->message.find("one card may keep. The card keeps its previous data."), std::string::npos);
    EXPECT_EQ(manager->budget().of(script.id), 0u);
    EXPECT_FALSE(cache.entry(script.id));

    // Within it, then past it again: the previous data stays, stale, with the reason beside it.
    manager->refreshCard(script.id);
    finish(CardFetchResult::simple(std::string(5000, 'b')));
    manager->refreshCard(script.id);
    finish(CardFetchResult::simple(std::string(12'000, 'c')));
    state = manager->state(script.id);
    ASSERT_TRUE(state->result.asSimple());
    EXPECT_EQ(state->result.asSimple()->text, std::string(5000, 'b'));
    EXPECT_TRUE(state->isStale);
    ASSERT_TRUE(state->currentError);
    EXPECT_NE(state->currentError->message.find("one card may keep"), std::string::npos);
    EXPECT_EQ(cachedText(), std::string(5000, 'b'));

    // Past what all cards may keep: two push cards hold 16 KB beside it.
    EXPECT_EQ(manager->handlePush(textPush(0, 2, 4000), false), std::nullopt);
    EXPECT_EQ(manager->handlePush(textPush(1, 2, 4000), false), std::nullopt);
    manager->refreshCard(script.id);
    finish(CardFetchResult::simple(std::string(9000, 'd')));
    state = manager->state(script.id);
    EXPECT_EQ(state->result.asSimple()->text, std::string(5000, 'b'));
    ASSERT_TRUE(state->currentError);
    EXPECT_NE(state->currentError->message.find("Result refused: all cards together would keep"), std::string::npos)
        << state->currentError->message;
    EXPECT_LE(manager->budget().total(), maxAllCardsBytes);
    EXPECT_EQ(cachedText(), std::string(5000, 'b'));
}

// Cached results restored at start are held to the same bounds: those that no longer fit
// are not restored.
TEST_F(StoreBudget, RestoredResultsStayWithinTheBound)
{
    for (const CardConfig &card : cards)
        cache.setEntry(card.id, CachedCardState { CardFetchResult::simple(std::string(8000, 'r')), clock.now() });
    manager->restoreCachedStates();
    EXPECT_LE(manager->budget().total(), maxAllCardsBytes);
    int restored = 0;
    for (const CardState &state : manager->cardStates())
        restored += state.result.asSimple() ? 1 : 0;
    EXPECT_EQ(restored, 3);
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
