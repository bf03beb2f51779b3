/*
 * Counts the bytes each card keeps against a bound for one card and a bound over all cards, all
 * under one mutex. Every change to a card goes through update, which keeps m_total equal to the
 * sum of counted() over m_counts. Push data is first claimed by identifier (claimPush) and then
 * applied once it arrives (apply), turning a waiting claim of that size into the kept size. Other
 * data is claimed directly (claim) or set without checks (set), and setCards drops cards that are
 * gone and push claims that no longer reach their card.
 */
#include "engine/CardBudget.h"

#include <algorithm>
#include <cstdio>

namespace quillpane {

namespace {

// "16.4 MiB"; a bound that is a whole number of MiB reads without a fraction ("4 MiB").
std::string mebibytes(std::size_t bytes)
{
    // 17196646 bytes print as "16.4 MiB" and 4194304 as "4 MiB".
    constexpr std::size_t kMiB = 1024 * 1024;
    char text[32];
    if (bytes % kMiB == 0)
        std::snprintf(text, sizeof text, "%zu MiB", bytes / kMiB);
    else
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / kMiB);
    return text;
}

} // namespace

CardBudget::CardBudget(std::size_t perCard, std::size_t allCards)
    : m_perCard(perCard)
    , m_allCards(allCards)
{
}

// The total moves by the difference: a total of 10 with this card counted at 4 before and 6 after
// becomes 12. operator[] creates an empty Count for an unknown card.
template<typename Change> void CardBudget::update(const Uuid &card, Change change)
{
    Count &count = m_counts[card];
    const std::size_t before = count.counted();
    change(count);
    m_total = m_total - before + count.counted();
}

// now and after are the card's count before and after the change. The per-card bound looks only at
// bytes. With a bound of 64 MiB for all cards and a total of 70, a card going from 10 to 5 is let
// in (total 65, but after < now), while one going from 5 to 6 is refused.
std::optional<std::string> CardBudget::refusal(std::size_t now, std::size_t after, std::size_t bytes,
                                               const std::string &name, std::string_view what) const
{
    const std::string refused = std::string(what) + " refused: ";
    if (bytes > m_perCard) {
        return refused + "card '" + name + "' would keep " + mebibytes(bytes) + ", more than the " +
            mebibytes(m_perCard) + " one card may keep. The card keeps its previous data.";
    }
    const std::size_t total = m_total - now + after;
    // What takes its card down, or leaves it as it is, is always let in, even while all cards
    // are past the bound (as after a restart with a smaller one): it only makes room.
    if (total > m_allCards && after > now) {
        return refused + "all cards together would keep " + mebibytes(total) + ", more than the " +
            mebibytes(m_allCards) + " they may keep in all. Card '" + name + "' keeps its previous data.";
    }
    return std::nullopt;
}

// after is max(now, bytes): a 3 MiB push on a card counted at 5 MiB is checked as staying at 5, so
// only the per-card bound can refuse it, while an 8 MiB push is checked as growing to 8.
CardBudget::Claim CardBudget::claimPush(const std::string &identifier, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_pushCards.find(identifier);
    if (it == m_pushCards.end())
        return { Claim::Outcome::unknownCard, {} };
    const Uuid card = it->second;
    const auto counted = m_counts.find(card);
    const std::size_t now = counted == m_counts.end() ? 0 : counted->second.counted();
    if (auto why = refusal(now, std::max(now, bytes), bytes, identifier, "Push"))
        return { Claim::Outcome::refused, std::move(*why) };
    update(card, [&](Count &count) { count.waiting.emplace(bytes, identifier); });
    return { Claim::Outcome::taken, {} };
}

// Returns false for an unknown card or when no claim of exactly bytes waits. The empty identifier
// sorts first, so lower_bound finds the first claim of that size: with waiting {(3,"a"),(5,"b")},
// applying 5 removes (5,"b") and keeps 5.
bool CardBudget::apply(const Uuid &card, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    const auto counted = m_counts.find(card);
    if (counted == m_counts.end())
        return false;
    auto &waiting = counted->second.waiting;
    // Claims of one size are alike, whichever identifier they came by.
    const auto claim = waiting.lower_bound({ bytes, std::string() });
    if (claim == waiting.end() || claim->first != bytes)
        return false;
    update(card, [&](Count &count) {
        count.waiting.erase(claim);
        count.kept = bytes;
    });
    return true;
}

// A waiting push may still land, so the check uses the largest waiting claim when it exceeds
// bytes: storing 2 MiB while a 6 MiB push waits is checked as 6.
CardBudget::Claim CardBudget::claim(const Uuid &card, const std::string &name, std::size_t bytes,
                                    std::string_view what)
{
    const std::lock_guard lock(m_mutex);
    const auto counted = m_counts.find(card);
    std::size_t now = 0;
    std::size_t after = bytes;
    if (counted != m_counts.end()) {
        now = counted->second.counted();
        const auto &waiting = counted->second.waiting;
        if (!waiting.empty())
            after = std::max(after, waiting.rbegin()->first);
    }
    if (auto why = refusal(now, after, bytes, name, what))
        return { Claim::Outcome::refused, std::move(*why) };
    update(card, [&](Count &count) { count.kept = bytes; });
    return { Claim::Outcome::taken, {} };
}

// No bound is checked: this records what a card already keeps, even past the bounds.
void CardBudget::set(const Uuid &card, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    update(card, [&](Count &count) { count.kept = bytes; });
}

void CardBudget::setCards(const std::vector<std::pair<std::string, Uuid>> &pushCards, const std::set<Uuid> &cards)
{
    const std::lock_guard lock(m_mutex);
    m_pushCards.clear();
    for (const auto &[identifier, card] : pushCards)
        m_pushCards.emplace(identifier, card); // the first card of an identifier stays
    for (auto it = m_counts.begin(); it != m_counts.end();) {
        if (!cards.contains(it->first)) {
            m_total -= it->second.counted();
            it = m_counts.erase(it);
            continue;
        }
        // A push claimed by an identifier that now reaches another card, or none, is not
        // applied to this one.
        const Uuid &card = it->first;
        update(card, [&](Count &count) {
            std::erase_if(count.waiting, [&](const auto &claim) {
                const auto reaches = m_pushCards.find(claim.second);
                return reaches == m_pushCards.end() || reaches->second != card;
            });
        });
        ++it;
    }
}

// An unknown card reads 0 and, unlike update, no entry is created.
std::size_t CardBudget::of(const Uuid &card) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_counts.find(card);
    return it == m_counts.end() ? 0 : it->second.counted();
}

std::size_t CardBudget::total() const
{
    const std::lock_guard lock(m_mutex);
    return m_total;
}

} // namespace quillpane
