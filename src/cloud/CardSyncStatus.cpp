/*
 * Maps each sync status to its sort rank, which is its enumerator position, and to its badge text.
 */
#include "cloud/CardSyncStatus.h"

namespace quillpane {

int rank(CardSyncStatus status)
{
    return static_cast<int>(status);
}

std::string_view badgeText(CardSyncStatus status)
{
    switch (status) {
    case CardSyncStatus::newCard:
        return "NEW";
    case CardSyncStatus::modified:
        return "MOD";
    case CardSyncStatus::synced:
        return "SYNCED";
    }
    // Reached only for a value outside the enumerators.
    return "NEW";
}

} // namespace quillpane
