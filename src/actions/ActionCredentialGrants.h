#pragma once

// The origins to which the user let a card's actions send the card's credentials. A yes lasts
// for that card and that origin until the program quits: it is kept in memory only, and
// nothing pushed (an action, a URL, a card) can add to it.

#include "model/Uuid.h"
#include "sources/URLOrigin.h"

#include <set>
#include <utility>

namespace quillpane {

class ActionCredentialGrants
{
public:
    bool allows(const Uuid &cardId, const URLOrigin &origin) const
    {
        return m_allowed.count({ cardId, origin }) > 0;
    }
    void allow(const Uuid &cardId, const URLOrigin &origin) { m_allowed.insert({ cardId, origin }); }

private:
    std::set<std::pair<Uuid, URLOrigin>> m_allowed;
};

} // namespace quillpane
