#pragma once

#include <string_view>

namespace quillpane {

// Where a card stands between this machine and the workspace; new first, in sort order.
enum class CardSyncStatus { newCard, modified, synced };

int rank(CardSyncStatus status);
// "NEW", "MOD", "SYNCED".
std::string_view badgeText(CardSyncStatus status);

} // namespace quillpane
