#pragma once

#include "model/cloud/CardSyncPayload.h"

#include <functional>
#include <string>

namespace quillpane {

// Stores one card definition in a cloud workspace under a card id. The cloud client
// implements it; until one is installed, nothing is uploaded.
class CardSyncUploader
{
public:
    using Done = std::function<void(bool ok, const std::string &error)>;
    virtual ~CardSyncUploader() = default;
    virtual void updateCard(const std::string &workspaceId, const std::string &cardId,
                            const CardSyncPayload &payload, Done done) = 0;
};

} // namespace quillpane
