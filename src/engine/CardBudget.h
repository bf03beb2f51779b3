#pragma once

#include "model/PushBounds.h"
#include "model/Uuid.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillpane {

// What the cards keep, in keptBytes (model/KeptBytes.h), held against the two bounds: what one
// card may keep and what all cards may keep together. The card store counts every result it
// records; a push is let in only when its card, and all cards with it, stay within them, and
// is counted from the moment it is let in, so pushes taken on the HTTP thread and applied later
// on the main thread are already counted when the next one asks. Any thread.
class CardBudget
{
public:
    explicit CardBudget(std::size_t perCard = pushbounds::kMaxCardBytes,
                        std::size_t allCards = pushbounds::kMaxAllCardsBytes);

    struct Claim
    {
        enum class Outcome { taken, refused, unknownCard };
        Outcome outcome = Outcome::taken;
        std::string message; // why it was refused, for the pusher
    };
    // Room for a push that leaves the push card `identifier` keeping `bytes`: taken (the card
    // counts `bytes` from now on), refused with the reason (the count stays as it was), or no
    // such card.
    Claim claimPush(const std::string &identifier, std::size_t bytes);
    // The same for the card itself; the refusal names it by `identifier`.
    Claim claim(const Uuid &card, const std::string &identifier, std::size_t bytes);
    // The card keeps `bytes` now, whatever the bounds: what it was given was taken or
    // counted already.
    void set(const Uuid &card, std::size_t bytes);

    // The push cards by identifier (the first card of each), in card order; cards not in
    // `cards` are no longer counted.
    void setCards(const std::vector<std::pair<std::string, Uuid>> &pushCards, const std::set<Uuid> &cards);

    std::size_t of(const Uuid &card) const;
    std::size_t total() const;
    std::size_t perCardBound() const { return m_perCard; }
    std::size_t allCardsBound() const { return m_allCards; }

private:
    Claim claimLocked(const Uuid &card, const std::string &identifier, std::size_t bytes);

    const std::size_t m_perCard;
    const std::size_t m_allCards;
    mutable std::mutex m_mutex;
    std::map<Uuid, std::size_t> m_kept;
    std::map<std::string, Uuid, std::less<>> m_pushCards;
    std::size_t m_total = 0;
};

} // namespace quillpane
