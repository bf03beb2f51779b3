#pragma once

#include "push/PushTarget.h"

#include <QObject>

namespace quillpane {

class CardManager;

// The push folder's way into the card store: the one place in push that knows CardManager.
class CardManagerPushTarget : public PushTarget
{
public:
    // Borrowed; must outlive the target.
    explicit CardManagerPushTarget(CardManager &cards);

    std::vector<std::string> pushCardIdentifiers() const override;
    std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) override;
    CardBudget::Claim claimPush(const std::string &identifier, std::size_t keptBytes) override;
    void handleClaimedPush(const PushData &data, std::size_t keptBytes) override;
    const std::vector<CardConfig> &cardConfigs() const override;
    const CardState *state(const Uuid &id) const override;
    void addCard(const CardConfig &config) override;
    void updateCard(const CardConfig &config) override;
    void clearCardData(const Uuid &id) override;
    void queue(std::function<void()> task) override;
    void setPushCardsChangedHandler(std::function<void()> handler) override;

private:
    CardManager &m_cards;
    // Receives the queued tasks on the card store's thread; going with the target, it
    // takes the tasks still pending with it.
    QObject m_tasks;
    QMetaObject::Connection m_pushCardsChanged;
};

} // namespace quillpane
