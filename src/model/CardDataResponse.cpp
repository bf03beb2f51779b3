/*
 * Reads and writes the card-data body. Items are read strictly and fail the body, while actions
 * are read leniently and are dropped when they cannot be read.
 */
#include "model/CardDataResponse.h"

#include "model/Json.h"

namespace quillpane {

CardDataResponse CardDataResponse::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    CardDataResponse response;
    if (const Json *config = r.find("config"))
        response.config = CardResponseConfig::fromJson(*config, r.pathOf("config"));
    // Unlike "config", "items" is required, and any bad item fails the whole body.
    response.items = CardData::listFromJson(r.require("items"), r.pathOf("items"));
    response.columns = r.optionalInt64("columns");
    // Both the reader's own DecodeError and a JSON library exception are caught below; either one
    // leaves actions absent rather than half read.
    if (const Json *actions = r.find("actions")) {
        // Buttons are an extra: a body whose actions cannot be read still shows its items.
        try {
            response.actions = CardAction::listFromJson(*actions, r.pathOf("actions"));
        } catch (const DecodeError &) {
            response.actions.reset();
        } catch (const nlohmann::json::exception &) {
            response.actions.reset();
        }
    }
    return response;
}

Json CardDataResponse::toJson() const
{
    Json out = Json::object();
    json::putIfPresent(out, "config", config, json::viaToJson);
    out["items"] = quillpane::toJson(items);
    json::putIfPresent(out, "columns", columns);
    json::putIfPresent(out, "actions", actions, json::viaToJson);
    return out;
}

} // namespace quillpane
