#include "model/MetricDeltaData.h"

#include "model/Json.h"

namespace quillpane {

MetricDeltaData MetricDeltaData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    MetricDeltaData m;
    m.current = r.requireDouble("current");
    m.previous = r.optionalDouble("previous");
    m.delta = r.optionalDouble("delta");
    m.deltaPercent = r.optionalDouble("deltaPercent");
    m.format = r.optionalString("format");
    m.period = r.optionalString("period");
    m.showPercent = r.optionalBool("showPercent");
    m.invertColors = r.optionalBool("invertColors");
    m.suffix = r.optionalString("suffix");
    m.sparkline = r.optionalArray<double>("sparkline", &json::asDouble);
    return m;
}

Json MetricDeltaData::toJson() const
{
    Json j = Json::object();
    j["current"] = current;
    if (previous)
        j["previous"] = *previous;
    if (delta)
        j["delta"] = *delta;
    if (deltaPercent)
        j["deltaPercent"] = *deltaPercent;
    if (format)
        j["format"] = *format;
    if (period)
        j["period"] = *period;
    if (showPercent)
        j["showPercent"] = *showPercent;
    if (invertColors)
        j["invertColors"] = *invertColors;
    if (suffix)
        j["suffix"] = *suffix;
    if (sparkline)
        j["sparkline"] = *sparkline;
    return j;
}

} // namespace quillpane
