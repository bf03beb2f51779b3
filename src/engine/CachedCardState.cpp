/*
 * Reads and writes one card's cached state as JSON; fromJson requires both keys and fails at the
 * path of "timestamp" when iso8601::parse cannot read the date-time.
 */
#include "engine/CachedCardState.h"

#include "model/Iso8601.h"
#include "model/Json.h"

namespace quillpane {

CachedCardState CachedCardState::fromJson(const Json &json, const std::string &path)
{
    const json::ObjectReader r(json, path);
    CachedCardState entry;
    entry.result = CardFetchResult::fromJson(r.require("result"), r.pathOf("result"));
    const auto timestamp = iso8601::parse(r.requireString("timestamp"));
    if (!timestamp)
        json::fail(r.pathOf("timestamp"), "expected an ISO 8601 date-time");
    entry.timestamp = *timestamp;
    return entry;
}

Json CachedCardState::toJson() const
{
    Json out = Json::object();
    out["result"] = result.toJson();
    out["timestamp"] = iso8601::format(timestamp);
    return out;
}

} // namespace quillpane
