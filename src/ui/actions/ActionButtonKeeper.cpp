/*
 * Matches a bar's buttons to a new action list. Each action is keyed by its id plus how many
 * earlier actions shared that id. A key found in the previous map reuses its button, and any other
 * key gets a new button. Buttons left over go to dropped, and the keeper stops holding them.
 */
#include "ui/actions/ActionButtonKeeper.h"

#include "ui/actions/ActionButtonView.h"

namespace quillpane {

std::vector<ActionButtonView *> ActionButtonKeeper::update(const std::vector<CardAction> &actions, const Make &make,
                                                           std::vector<ActionButtonView *> &dropped)
{
    std::map<std::pair<std::string, int>, ActionButtonView *> kept;
    std::map<std::string, int> seen;
    std::vector<ActionButtonView *> buttons;
    for (const CardAction &action : actions) {
        // seen[id]++ yields the count before the increment, so ids a, b, a give the keys (a,0),
        // (b,0) and (a,1).
        const std::pair<std::string, int> key { action.id, seen[action.id]++ };
        ActionButtonView *button = nullptr;
        if (const auto it = m_byId.find(key); it != m_byId.end()) {
            button = it->second;
            // Erasing the match leaves only the unlisted buttons in m_byId for the loop that fills
            // dropped.
            m_byId.erase(it);
            button->setAction(action);
        } else {
            button = make(action);
        }
        kept.emplace(key, button);
        buttons.push_back(button);
    }
    for (const auto &[key, button] : m_byId)
        dropped.push_back(button);
    m_byId = std::move(kept);
    return buttons;
}

void ActionButtonKeeper::clear(std::vector<ActionButtonView *> &dropped)
{
    for (const auto &[key, button] : m_byId)
        dropped.push_back(button);
    m_byId.clear();
}

} // namespace quillpane
