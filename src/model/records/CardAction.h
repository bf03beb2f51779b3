#pragma once

// A button that a card, or one of its items, offers: optional confirmation and form, then an
// HTTP request or a script, then an optional message, refresh or notification.

#include "model/JsonFwd.h"
#include "model/PushBounds.h"
#include "model/records/ActionExec.h"
#include "model/records/ActionInput.h"
#include "model/records/ActionResult.h"
#include "model/records/ActionStyle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardAction
{
    std::string id;
    std::string label;
    std::optional<std::string> icon;
    std::optional<ActionStyle> style;
    std::optional<std::string> confirm; // a template
    std::optional<std::vector<ActionInput>> inputs;
    ActionExec exec;
    std::optional<ActionResult> result;

    // A card's own list, and each item's, keeps this many actions: the first ones. A card keeps
    // kMaxPerCard in all: its own first, then its items' in order until they are used up. More
    // would only cost memory and time (each gets a button or a menu entry), and a push of a
    // few megabytes could otherwise carry a hundred thousand of them. (model/PushBounds.h)
    static constexpr std::size_t kMaxPerList = pushbounds::kMaxActionsPerList;
    static constexpr std::size_t kMaxPerCard = pushbounds::kMaxActionsPerCard;

    // One JSON object into one action, or DecodeError.
    static CardAction fromJson(const Json &value, const std::string &path = {});
    // The first kMaxPerList (and at most `limit`) elements of a JSON array. Every element is
    // read, so that a failing one anywhere fails the whole list; those past the bound are then
    // let go.
    static std::vector<CardAction> listFromJson(const Json &array, const std::string &path = {},
                                                std::size_t limit = kMaxPerList);

    bool operator==(const CardAction &) const = default;
};

Json toJson(const CardAction &action);
Json toJson(const std::vector<CardAction> &actions);
void to_json(Json &out, const CardAction &action);
void from_json(const Json &in, CardAction &action);

} // namespace quillpane
