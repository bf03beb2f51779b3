#pragma once

#include "model/records/CardConfig.h"

#include <vector>

namespace quillpane {

// The local card list as the sync picker reads and changes it.
class SyncCardStore
{
public:
    virtual ~SyncCardStore() = default;
    virtual const std::vector<CardConfig> &cardConfigs() const = 0;
    virtual void addCard(const CardConfig &config) = 0;
    // Replaces the card with the same id.
    virtual void updateCard(const CardConfig &config) = 0;
};

} // namespace quillpane
