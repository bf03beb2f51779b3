/*
 * Reads and writes a timer payload as a JSON object: target is required, and mode and format are
 * optional and are written only when present.
 */
#include "model/TimerData.h"

#include "model/Json.h"

namespace quillpane {

TimerData TimerData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    TimerData t;
    t.target = r.requireDouble("target");
    t.mode = r.optionalString("mode");
    t.format = r.optionalString("format");
    return t;
}

Json TimerData::toJson() const
{
    Json j = Json::object();
    j["target"] = target;
    json::putIfPresent(j, "mode", mode);
    json::putIfPresent(j, "format", format);
    return j;
}

} // namespace quillpane
