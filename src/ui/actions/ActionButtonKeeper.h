#pragma once

// Keeps a bar's buttons by action id across redraws: a button whose action is still listed
// is reused (and keeps its phase), the others are dropped, new ones made. Two actions that
// share an id are told apart by their order.

#include "model/records/CardAction.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillpane {

class ActionButtonView;

class ActionButtonKeeper
{
public:
    using Make = std::function<ActionButtonView *(const CardAction &)>;

    // The buttons for `actions`, in order; `dropped` receives those no longer listed.
    std::vector<ActionButtonView *> update(const std::vector<CardAction> &actions, const Make &make,
                                           std::vector<ActionButtonView *> &dropped);
    void clear(std::vector<ActionButtonView *> &dropped);

private:
    std::map<std::pair<std::string, int>, ActionButtonView *> m_byId;
};

} // namespace quillpane
