#pragma once

#include "cloud/CardSyncStatus.h"
#include "model/Uuid.h"
#include "model/cloud/APICard.h"
#include "model/records/CardConfig.h"

#include <optional>
#include <string>

namespace quillpane {

// One row of the sync picker: a local card on the Push list, a cloud card on the Pull list.
struct SyncableCard
{
    // The local card's id on a Push row; a fresh id on a Pull row.
    Uuid id;
    std::string name;
    std::string slug;
    CardSyncStatus status = CardSyncStatus::newCard;
    bool isSelected = false;
    std::optional<CardConfig> localConfig;
    std::optional<APICard> remoteCard;
};

} // namespace quillpane
