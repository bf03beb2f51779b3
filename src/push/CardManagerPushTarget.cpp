/*
 * Forwards each PushTarget call to the borrowed CardManager. Claims go through the store's budget,
 * while queued tasks and change notifications are delivered through m_tasks, a QObject living on
 * the card store's thread.
 */
#include "push/CardManagerPushTarget.h"

#include "engine/CardManager.h"
#include "platform/RunLater.h"

namespace quillpane {

CardManagerPushTarget::CardManagerPushTarget(CardManager &cards)
    : m_cards(cards)
{
    // Because m_tasks lives on the store's thread, both runLater and the cardConfigsChanged
    // connection run their callables there rather than on the caller's thread.
    m_tasks.moveToThread(cards.thread());
}

std::vector<std::string> CardManagerPushTarget::pushCardIdentifiers() const
{
    std::vector<std::string> ids;
    for (const auto &config : m_cards.cardConfigs()) {
        // Cards whose source has no push identifier are left out of the list.
        if (const std::string *id = config.source.pushIdentifier())
            ids.push_back(*id);
    }
    return ids;
}

std::optional<std::string> CardManagerPushTarget::handlePush(const PushData &data, bool suppressCloudForward)
{
    return m_cards.handlePush(data, suppressCloudForward);
}

CardBudget::Claim CardManagerPushTarget::claimPush(const std::string &identifier, std::size_t keptBytes)
{
    return m_cards.budget().claimPush(identifier, keptBytes);
}

void CardManagerPushTarget::handleClaimedPush(const PushData &data, std::size_t keptBytes)
{
    // Passes false for suppressCloudForward, so a claimed push is never kept from cloud
    // forwarding, and passes on the same keptBytes that claimPush was given.
    m_cards.handlePush(data, false, keptBytes);
}

const std::vector<CardConfig> &CardManagerPushTarget::cardConfigs() const
{
    return m_cards.cardConfigs();
}

const CardState *CardManagerPushTarget::state(const Uuid &id) const
{
    return m_cards.state(id);
}

void CardManagerPushTarget::addCard(const CardConfig &config)
{
    m_cards.addCard(config);
}

void CardManagerPushTarget::updateCard(const CardConfig &config)
{
    m_cards.updateCard(config);
}

void CardManagerPushTarget::clearCardData(const Uuid &id)
{
    m_cards.clearCardData(id);
}

void CardManagerPushTarget::setPushCardsChangedHandler(std::function<void()> handler)
{
    // The old connection is dropped first, so at most one handler is ever connected; an empty
    // handler leaves none connected.
    QObject::disconnect(m_pushCardsChanged);
    if (handler)
        m_pushCardsChanged = QObject::connect(&m_cards, &CardManager::cardConfigsChanged, &m_tasks, std::move(handler));
}

void CardManagerPushTarget::queue(std::function<void()> task)
{
    // The task runs later on the store's thread; tasks still pending when the target is destroyed
    // go with m_tasks.
    runLater(&m_tasks, std::move(task));
}

} // namespace quillpane
