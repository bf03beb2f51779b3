/*
 * Adapts a CardManager to the SyncCardStore interface by forwarding the card list, add and update
 * calls unchanged to the referenced manager.
 */
#pragma once

#include "cloud/SyncCardStore.h"
#include "engine/CardManager.h"

namespace quillpane {

// The card manager as the sync picker's card store.
class CardManagerSyncStore : public SyncCardStore
{
public:
    explicit CardManagerSyncStore(CardManager &cards)
        : m_cards(cards)
    {
    }
    const std::vector<CardConfig> &cardConfigs() const override { return m_cards.cardConfigs(); }
    void addCard(const CardConfig &config) override { m_cards.addCard(config); }
    void updateCard(const CardConfig &config) override { m_cards.updateCard(config); }

private:
    // A reference, so the CardManager must outlive this store.
    CardManager &m_cards;
};

} // namespace quillpane
