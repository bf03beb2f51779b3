/*
 * Reads and writes a metric delta payload as JSON. Only current is a required key. Every other key
 * is optional when read and goes through putIfPresent when written. No value such as delta is
 * derived from the others here.
 */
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
    // std::optional keeps an absent sparkline apart from an empty one. Each element is converted
    // by json::asDouble.
    m.sparkline = r.optionalArray<double>("sparkline", &json::asDouble);
    return m;
}

Json MetricDeltaData::toJson() const
{
    Json j = Json::object();
    // current is always written, so it is never missing from the output.
    j["current"] = current;
    json::putIfPresent(j, "previous", previous);
    json::putIfPresent(j, "delta", delta);
    json::putIfPresent(j, "deltaPercent", deltaPercent);
    json::putIfPresent(j, "format", format);
    json::putIfPresent(j, "period", period);
    json::putIfPresent(j, "showPercent", showPercent);
    json::putIfPresent(j, "invertColors", invertColors);
    json::putIfPresent(j, "suffix", suffix);
    json::putIfPresent(j, "sparkline", sparkline);
    return j;
}

} // namespace quillpane
