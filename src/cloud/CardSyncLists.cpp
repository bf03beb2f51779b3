/*
 * Builds the push and pull rows of the card sync picker and the texts it shows. build indexes both
 * card lists by name slug. It gives each local card a push row and each cloud card a pull row, and
 * asks isSynced for the status when the other side has the same slug. Both lists are then sorted
 * by status rank. The selection helpers flip isSelected on these rows, and the outcome functions
 * turn counts into messages.
 */
#include "cloud/CardSyncLists.h"

#include "model/cloud/Slug.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace quillpane {

namespace {

// Whole seconds toward zero; nullopt for an interval that is not finite or outside 64 bits,
// which then equals nothing.
std::optional<std::int64_t> wholeSeconds(double interval)
{
    // The bounds are -2^63 and 2^63, the latter exclusive because it is one past the int64
    // maximum. For example, 59.9 gives 59, while 1e19 or NaN gives nullopt.
    const double truncated = std::trunc(interval);
    if (!std::isfinite(truncated) || !(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

// No compared status means the other side lacks the slug, so the row is new; only synced rows
// start unselected.
SyncableCard row(Uuid id, std::string name, std::string slug, std::optional<CardSyncStatus> comparedSynced)
{
    SyncableCard card;
    card.id = id;
    card.name = std::move(name);
    card.slug = std::move(slug);
    card.status = comparedSynced.value_or(CardSyncStatus::newCard);
    card.isSelected = card.status != CardSyncStatus::synced;
    return card;
}

void sortByStatus(std::vector<SyncableCard> &rows)
{
    // Stable, so rows of equal rank keep the order of the card lists; rank follows the enum,
    // putting new first and synced last.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SyncableCard &a, const SyncableCard &b) { return rank(a.status) < rank(b.status); });
}

// Zero takes the plural too, as in "0 cards".
std::string plural(std::size_t n)
{
    return n == 1 ? "" : "s";
}

} // namespace

std::string cloudSourceName(const CardConfig &local)
{
    if (local.source.isPush())
        return "push";
    // A card with no pull mode is treated as HTTP and so reports "remote".
    switch (local.source.pullMode().value_or(PullMode::http)) {
    case PullMode::http:
        return "remote";
    case PullMode::file:
        return "fileWatch";
    case PullMode::script:
        return "script";
    }
    // Reached only for a mode value outside the enumerators.
    return "remote";
}

bool isSynced(const CardConfig &local, const APICard &cloud)
{
    // An absent cloud URL matches only an empty local URL.
    if (local.url != cloud.url.value_or(""))
        return false;
    const std::optional<std::int64_t> seconds = wholeSeconds(local.refreshInterval);
    // Example: a local 60.7 truncates to 60, which equals an absent cloud interval, so this check
    // passes.
    if (!seconds || *seconds != cloud.refreshInterval.value_or(60))
        return false;
    return cloudSourceName(local) == cloud.source;
}

CardSyncLists CardSyncLists::build(const std::vector<APICard> &cloudCards, const std::vector<CardConfig> &localCards)
{
    // Assignment overwrites, so the last card with a given slug is the one compared.
    std::unordered_map<std::string, const APICard *> cloudBySlug;
    for (const APICard &cloud : cloudCards)
        cloudBySlug[makeSlug(cloud.name)] = &cloud;
    std::unordered_map<std::string, const CardConfig *> localBySlug;
    for (const CardConfig &local : localCards)
        localBySlug[makeSlug(local.name)] = &local;

    CardSyncLists lists;
    lists.pushable.reserve(localCards.size());
    for (const CardConfig &local : localCards) {
        std::string slug = makeSlug(local.name);
        std::optional<CardSyncStatus> status;
        if (const auto it = cloudBySlug.find(slug); it != cloudBySlug.end())
            status = isSynced(local, *it->second) ? CardSyncStatus::synced : CardSyncStatus::modified;
        SyncableCard card = row(local.id, local.name, std::move(slug), status);
        card.localConfig = local;
        lists.pushable.push_back(std::move(card));
    }
    lists.pullable.reserve(cloudCards.size());
    for (const APICard &cloud : cloudCards) {
        std::string slug = makeSlug(cloud.name);
        std::optional<CardSyncStatus> status;
        if (const auto it = localBySlug.find(slug); it != localBySlug.end())
            status = isSynced(*it->second, cloud) ? CardSyncStatus::synced : CardSyncStatus::modified;
        // Cloud cards get a fresh random id on every build, so a pull row's id only identifies it
        // until the next reload.
        SyncableCard card = row(Uuid::random(), cloud.name, std::move(slug), status);
        card.remoteCard = cloud;
        lists.pullable.push_back(std::move(card));
    }
    sortByStatus(lists.pushable);
    sortByStatus(lists.pullable);
    return lists;
}

void toggleSelection(std::vector<SyncableCard> &rows, const Uuid &id)
{
    // Only the first row with the id is flipped.
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const SyncableCard &row) { return row.id == id; });
    if (it != rows.end())
        it->isSelected = !it->isSelected;
}

void toggleSelectAll(std::vector<SyncableCard> &rows)
{
    if (rows.empty())
        return;
    // Selected count equal to size means all are selected, so everything is cleared; otherwise
    // everything is selected.
    const bool all = selectedCount(rows) == rows.size();
    for (SyncableCard &row : rows)
        row.isSelected = !all;
}

std::size_t selectedCount(const std::vector<SyncableCard> &rows)
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const SyncableCard &row) { return row.isSelected; }));
}

SyncOutcome pushOutcome(const std::vector<SyncResult> &results)
{
    const std::size_t n = results.size();
    const auto k = static_cast<std::size_t>(
        std::count_if(results.begin(), results.end(), [](const SyncResult &r) { return r.success; }));
    // An empty result list also gives k == n == 0, reported as "Pushed 0 cards successfully" with
    // success true.
    if (k == n)
        return { "Pushed " + std::to_string(n) + " card" + plural(n) + " successfully", true };
    return { "Pushed " + std::to_string(k) + ", failed " + std::to_string(n - k), false };
}

SyncOutcome pullOutcome(std::size_t imported, std::size_t updated)
{
    std::string message;
    // When both counts are zero, the last branch gives "Imported 0 cards" with success false.
    if (updated > 0 && imported == 0)
        message = "Updated " + std::to_string(updated) + " card" + plural(updated);
    else if (updated > 0)
        message = "Imported " + std::to_string(imported) + ", updated " + std::to_string(updated);
    else
        message = "Imported " + std::to_string(imported) + " card" + plural(imported);
    return { message, imported + updated > 0 };
}

std::string actionButtonTitle(bool push, std::size_t count)
{
    // Example: push with 1 gives "Push 1 Card"; pull with 0 gives "Pull 0 Cards".
    return std::string(push ? "Push " : "Pull ") + std::to_string(count) + " Card" + plural(count);
}

} // namespace quillpane
