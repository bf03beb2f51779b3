/*
 * Decodes and encodes a cloud card's status-bar defaults. Every field is optional, and toJson
 * leaves out unset ones, so absent and present values survive a round trip unchanged.
 */
#include "model/cloud/APICardMenuBar.h"

#include "model/Json.h"

namespace quillpane {

APICardMenuBar APICardMenuBar::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    APICardMenuBar m;
    m.enabled = r.optionalBool("enabled");
    // Colours stay as text and are not checked here.
    m.background = r.optionalString("background");
    m.textColor = r.optionalString("textColor");
    return m;
}

Json toJson(const APICardMenuBar &m)
{
    Json out = Json::object();
    json::putIfPresent(out, "enabled", m.enabled);
    json::putIfPresent(out, "background", m.background);
    json::putIfPresent(out, "textColor", m.textColor);
    return out;
}

} // namespace quillpane
