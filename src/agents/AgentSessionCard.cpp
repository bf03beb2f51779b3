/*
 * Makes sure an agent's session push card exists, adding it only when no card already carries its
 * push identifier.
 */
#include "agents/AgentSessionCard.h"

#include "engine/CardManager.h"
#include "model/records/CardConfig.h"
#include "push/MCPHandler.h"

#include <algorithm>

namespace quillpane {

void AgentSessionCard::ensure(CardManager &cards, const std::string &identifier, const std::string &name)
{
    const auto &configs = cards.cardConfigs();
    // Cards whose source has no push identifier return null and never match; names are not
    // compared.
    const bool exists = std::any_of(configs.begin(), configs.end(), [&](const CardConfig &c) {
        const std::string *id = c.source.pushIdentifier();
        return id && *id == identifier;
    });
    if (exists)
        return;
    CardConfig config = MCPHandler::newPushCard(name, identifier);
    // The remote card id is set to the same identifier, which ties pushed sessions to this card.
    config.remoteCardId = identifier;
    cards.addCard(config);
}

} // namespace quillpane
