#include "engine/CardBudget.h"

#include <cstdio>

namespace quillpane {

namespace {

// "16.4 MiB"; a bound that is a whole number of MiB reads without a fraction ("4 MiB").
std::string mebibytes(std::size_t bytes)
{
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

CardBudget::Claim CardBudget::claimPush(const std::string &identifier, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_pushCards.find(identifier);
    if (it == m_pushCards.end())
        return { Claim::Outcome::unknownCard, {} };
    return claimLocked(it->second, identifier, bytes);
}

CardBudget::Claim CardBudget::claim(const Uuid &card, const std::string &identifier, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    return claimLocked(card, identifier, bytes);
}

CardBudget::Claim CardBudget::claimLocked(const Uuid &card, const std::string &identifier, std::size_t bytes)
{
    if (bytes > m_perCard) {
        return { Claim::Outcome::refused,
                 "Push refused: card '" + identifier + "' would keep " + mebibytes(bytes) + ", more than the " +
                     mebibytes(m_perCard) + " one card may keep. The card keeps its previous data." };
    }
    const auto it = m_kept.find(card);
    const std::size_t now = it == m_kept.end() ? 0 : it->second;
    const std::size_t after = m_total - now + bytes;
    // A push that takes its card down is always let in, even while all cards are past the
    // bound (as after a restart with a smaller one): it only makes room.
    if (after > m_allCards && bytes > now) {
        return { Claim::Outcome::refused,
                 "Push refused: all cards together would keep " + mebibytes(after) + ", more than the " +
                     mebibytes(m_allCards) + " they may keep in all. Card '" + identifier +
                     "' keeps its previous data." };
    }
    m_kept[card] = bytes;
    m_total = after;
    return { Claim::Outcome::taken, {} };
}

void CardBudget::set(const Uuid &card, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    std::size_t &kept = m_kept[card];
    m_total = m_total - kept + bytes;
    kept = bytes;
}

void CardBudget::setCards(const std::vector<std::pair<std::string, Uuid>> &pushCards, const std::set<Uuid> &cards)
{
    const std::lock_guard lock(m_mutex);
    m_pushCards.clear();
    for (const auto &[identifier, card] : pushCards)
        m_pushCards.emplace(identifier, card); // the first card of an identifier stays
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (cards.contains(it->first)) {
            ++it;
        } else {
            m_total -= it->second;
            it = m_kept.erase(it);
        }
    }
}

std::size_t CardBudget::of(const Uuid &card) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_kept.find(card);
    return it == m_kept.end() ? 0 : it->second;
}

std::size_t CardBudget::total() const
{
    const std::lock_guard lock(m_mutex);
    return m_total;
}

} // namespace quillpane
