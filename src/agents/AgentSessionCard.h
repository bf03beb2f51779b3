#pragma once

#include <string>

namespace quillpane {

class CardManager;

// The push card that an agent's hook route fills with its live sessions.
class AgentSessionCard
{
public:
    // Adds the push card `identifier` named `name` unless a card with that push identifier
    // exists (whatever its name).
    static void ensure(CardManager &cards, const std::string &identifier, const std::string &name);
};

} // namespace quillpane
