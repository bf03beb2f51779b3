#pragma once

#include "model/PushBounds.h"
#include "model/Uuid.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillpane {

// What the cards keep, in keptBytes (model/KeptBytes.h), held against the two bounds: what one
// card may keep and what all cards may keep together. The card store counts every result it
// records, whatever its road; a result is let in only when its card, and all cards with it,
// stay within them. Any thread.
//
// A push taken on another thread and applied later on the main thread is a waiting claim from
// the moment it is taken until it is applied: until then its card counts the largest of what
// it keeps and what each of its waiting pushes will leave it keeping, so that no apply, of
// that push or of one before it, can take the total past the bound.
class CardBudget
{
public:
    explicit CardBudget(std::size_t perCard = pushbounds::kMaxCardBytes,
                        std::size_t allCards = pushbounds::kMaxAllCardsBytes);

    struct Claim
    {
        enum class Outcome { taken, refused, unknownCard };
        Outcome outcome = Outcome::taken;
        std::string message; // why it was refused, for the pusher or the card
    };
    // Room for a push, applied later, that leaves the push card `identifier` keeping `bytes`:
    // taken (a waiting claim, until apply()), refused with the reason (nothing changes), or no
    // such card.
    Claim claimPush(const std::string &identifier, std::size_t bytes);
    // The card applies a push claimed for `bytes`: it keeps `bytes` from now and the claim is
    // done. False when it has no such claim (it went with its card or identifier): the caller
    // claims again.
    bool apply(const Uuid &card, std::size_t bytes);
    // Room for a result recorded at once that leaves the card keeping `bytes`: taken (the card
    // keeps `bytes` from now) or refused; the refusal names the card by `name` and calls what
    // was refused `what` ("Push", "Result").
    Claim claim(const Uuid &card, const std::string &name, std::size_t bytes, std::string_view what = "Push");
    // The card keeps `bytes` now, whatever the bounds: what it was given was taken or
    // counted already.
    void set(const Uuid &card, std::size_t bytes);

    // The push cards by identifier (the first card of each), in card order; cards not in
    // `cards` are no longer counted, and a waiting claim whose identifier no longer reaches its
    // card is dropped.
    void setCards(const std::vector<std::pair<std::string, Uuid>> &pushCards, const std::set<Uuid> &cards);

    // What the card counts: the largest of what it keeps and its waiting claims.
    std::size_t of(const Uuid &card) const;
    std::size_t total() const;
    std::size_t perCardBound() const { return m_perCard; }
    std::size_t allCardsBound() const { return m_allCards; }

private:
    struct Count
    {
        std::size_t kept = 0;
        // Waiting claims: what each leaves the card keeping, and the identifier it came by.
        std::multiset<std::pair<std::size_t, std::string>> waiting;

        std::size_t counted() const { return waiting.empty() ? kept : std::max(kept, waiting.rbegin()->first); }
    };

    // Whether the card may go from `now` to `after` in what it counts; the refusal when not.
    std::optional<std::string> refusal(std::size_t now, std::size_t after, std::size_t bytes,
                                       const std::string &name, std::string_view what) const;
    // Runs `change` on the card's count and keeps the total with it.
    template<typename Change> void update(const Uuid &card, Change change);

    const std::size_t m_perCard;
    const std::size_t m_allCards;
    mutable std::mutex m_mutex;
    std::map<Uuid, Count> m_counts;
    std::map<std::string, Uuid, std::less<>> m_pushCards;
    std::size_t m_total = 0;
};

} // namespace quillpane
