#pragma once

// Bringing cloud cards into the local list: a card whose name slug no local card has is
// added; one that matches replaces what the cloud card carries in the first matching local card.

#include "cloud/SyncCardStore.h"
#include "cloud/SyncableCard.h"
#include "model/cloud/APICard.h"
#include "model/records/CardConfig.h"

#include <cstddef>
#include <vector>

namespace quillpane {

struct ImportCount
{
    std::size_t imported = 0;
    std::size_t updated = 0;
};

// The rows with a cloud card, in order; runs to the end without returning to the event loop.
ImportCount importCards(SyncCardStore &store, const std::vector<SyncableCard> &rows);

// `local` with what `cloud` carries: name, URL, refresh interval, source, auth kind, headers and
// extractions, and the menu-bar defaults, OAuth2 settings and file-watch fields when the cloud
// card has them. Everything that never travels stays: the id, the secrets, action
// authentication, display rules (also those of extractions matched by path and title), column
// count, bookmark, line limit, script settings, the cloud link and the flags. A local script
// card stays a script card when the cloud says "script".
CardConfig pulledReplacement(const CardConfig &local, const APICard &cloud);

} // namespace quillpane
