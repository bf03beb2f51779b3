/*
 * Maps GaugeData to and from a JSON object: only value is required, and toJson writes max, min and
 * unit only when present, so their absence survives a round trip.
 */
#include "model/GaugeData.h"

#include "model/Json.h"

namespace quillpane {

GaugeData GaugeData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    GaugeData g;
    g.value = r.requireDouble("value");
    g.max = r.optionalDouble("max");
    g.min = r.optionalDouble("min");
    g.unit = r.optionalString("unit");
    return g;
}

Json GaugeData::toJson() const
{
    Json j = Json::object();
    j["value"] = value;
    json::putIfPresent(j, "max", max);
    json::putIfPresent(j, "min", min);
    json::putIfPresent(j, "unit", unit);
    return j;
}

} // namespace quillpane
