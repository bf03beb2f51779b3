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
    if (max)
        j["max"] = *max;
    if (min)
        j["min"] = *min;
    if (unit)
        j["unit"] = *unit;
    return j;
}

} // namespace quillpane
