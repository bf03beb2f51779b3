/*
 * Converts card actions between JSON and CardAction, one at a time or as a bounded list. fromJson
 * passes each nested part to its own reader with a path below the action, and toJson mirrors it.
 * Only listFromJson enforces the per-list bound.
 */
#include "model/records/CardAction.h"

#include "model/Json.h"
#include "model/records/RecordJson.h"

#include <algorithm>

namespace quillpane {

CardAction CardAction::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardAction a;
    a.id = r.requireString("id");
    a.label = r.requireString("label");
    a.icon = r.optionalString("icon");
    // style is optional, but when present it must be one of ActionStyle's three texts.
    if (const Json *style = r.find("style"))
        a.style = actionStyleFromJson(*style, r.pathOf("style"));
    a.confirm = r.optionalString("confirm");
    a.inputs = r.optionalArray<ActionInput>(
        "inputs", [](const Json &v, const std::string &p) { return ActionInput::fromJson(v, p); });
    // exec is required, so an action without it fails the read.
    a.exec = ActionExec::fromJson(r.require("exec"), r.pathOf("exec"));
    if (const Json *result = r.find("result"))
        a.result = ActionResult::fromJson(*result, r.pathOf("result"));
    return a;
}

std::vector<CardAction> CardAction::listFromJson(const Json &array, const std::string &path, std::size_t limit)
{
    json::requireArray(array, path);
    std::vector<CardAction> out;
    // kept is the smallest of the array's size, kMaxPerList and limit. For example, 40 elements
    // with a limit of 10 keep the first 10, yet all 40 are still read.
    const std::size_t kept = std::min({ array.size(), kMaxPerList, limit });
    out.reserve(kept);
    for (std::size_t i = 0; i < array.size(); ++i) {
        // Each element is decoded before the bound is checked, so a bad element past the bound
        // still fails the list; its error path includes its index.
        CardAction action = fromJson(array[i], json::indexPath(path, i));
        if (i < kept)
            out.push_back(std::move(action));
    }
    return out;
}

Json toJson(const CardAction &a)
{
    Json out = Json::object();
    out["id"] = a.id;
    out["label"] = a.label;
    json::putIfPresent(out, "icon", a.icon);
    // The style is written as its text, and an unset style is left out.
    json::putIfPresent(out, "style", a.style, [](ActionStyle style) { return rawValue(style); });
    json::putIfPresent(out, "confirm", a.confirm);
    json::putIfPresent(out, "inputs", a.inputs, recordjson::writeList<ActionInput>);
    // exec is always written because reading requires it.
    out["exec"] = toJson(a.exec);
    json::putIfPresent(out, "result", a.result, json::viaToJson);
    return out;
}

// Writes every action it is given; the bounds apply only when reading.
Json toJson(const std::vector<CardAction> &actions)
{
    Json out = Json::array();
    for (const auto &a : actions)
        out.push_back(toJson(a));
    return out;
}

void to_json(Json &out, const CardAction &action)
{
    out = toJson(action);
}

void from_json(const Json &in, CardAction &action)
{
    action = CardAction::fromJson(in);
}

} // namespace quillpane
