#pragma once

// A button that a card, or one of its items, offers: optional confirmation and form, then an
// HTTP request or a script, then an optional message, refresh or notification.

#include "model/JsonFwd.h"
#include "model/records/ActionExec.h"
#include "model/records/ActionInput.h"
#include "model/records/ActionResult.h"
#include "model/records/ActionStyle.h"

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

    // One JSON object into one action, or DecodeError.
    static CardAction fromJson(const Json &value, const std::string &path = {});
    // A JSON array element by element; any failing element fails the whole list.
    static std::vector<CardAction> listFromJson(const Json &array, const std::string &path = {});

    bool operator==(const CardAction &) const = default;
};

Json toJson(const CardAction &action);
Json toJson(const std::vector<CardAction> &actions);
void to_json(Json &out, const CardAction &action);
void from_json(const Json &in, CardAction &action);

} // namespace quillpane
