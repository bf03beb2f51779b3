#pragma once

// The pure side of the card sync picker: matching local and cloud cards by the slug of their
// names, the two lists with their statuses, selection, and the result texts.

#include "cloud/SyncableCard.h"
#include "model/Uuid.h"
#include "model/cloud/APICard.h"
#include "model/cloud/SyncResult.h"
#include "model/records/CardConfig.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillpane {

struct CardSyncLists
{
    std::vector<SyncableCard> pushable;
    std::vector<SyncableCard> pullable;

    // Linear in both lists: one map of slugs each. Of several cards with one slug the last
    // counts for the comparison. New and modified rows start selected; each list is sorted by
    // status, keeping the given order within a status.
    static CardSyncLists build(const std::vector<APICard> &cloudCards, const std::vector<CardConfig> &localCards);
};

// The URL (absent counts as ""), the refresh interval in whole seconds (absent counts as 60;
// an interval that is not finite or out of range never equals) and the source kind agree.
bool isSynced(const CardConfig &local, const APICard &cloud);
// "push", "remote", "fileWatch" or "script".
std::string cloudSourceName(const CardConfig &local);

// Flips the first row with that id; nothing when there is none.
void toggleSelection(std::vector<SyncableCard> &rows, const Uuid &id);
// Clears every row when all are selected, else selects all; nothing on an empty list.
void toggleSelectAll(std::vector<SyncableCard> &rows);
std::size_t selectedCount(const std::vector<SyncableCard> &rows);

struct SyncOutcome
{
    std::string message;
    bool success = false;
};
// "Pushed 3 cards successfully", or "Pushed 2, failed 1".
SyncOutcome pushOutcome(const std::vector<SyncResult> &results);
// "Updated 2 cards", "Imported 1, updated 1", "Imported 2 cards".
SyncOutcome pullOutcome(std::size_t imported, std::size_t updated);
// "Push 1 Card", "Pull 3 Cards", "Push 0 Cards".
std::string actionButtonTitle(bool push, std::size_t count);

} // namespace quillpane
