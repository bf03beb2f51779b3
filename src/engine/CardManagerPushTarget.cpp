/*
 * Adapts the card store to the local push server's interface: it lists the push identifiers the
 * cards accept and hands each push to CardManager::handlePush.
 */
#include "engine/CardManagerPushTarget.h"

#include "engine/CardManager.h"

namespace quillpane {

// The identifiers come in card order, one per push card, and repeated identifiers are kept.
std::vector<std::string> CardManagerPushTarget::pushCardIdentifiers() const
{
    std::vector<std::string> ids;
    for (const auto &config : m_cards.cardConfigs()) {
        if (const std::string *id = config.source.pushIdentifier())
            ids.push_back(*id);
    }
    return ids;
}

void CardManagerPushTarget::handlePush(const PushData &data, bool suppressCloudForward)
{
    // No room was claimed beforehand, and the refusal reason that comes back goes no further.
    m_cards.handlePush(data, suppressCloudForward);
}

} // namespace quillpane
