/*
 * Codes one JSON-path extraction as a JSON object. The path, title and format are required, while
 * the style fields, the menu bar flag and the rule list may each be left out on reading and take
 * their defaults.
 */
#include "model/records/JSONPathExtraction.h"

#include "model/records/RecordJson.h"

namespace quillpane {

JSONPathExtraction JSONPathExtraction::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    JSONPathExtraction e;
    e.id = recordjson::readUuid(r.require("id"), r.pathOf("id"));
    e.path = r.requireString("path");
    e.title = r.requireString("title");
    e.format = valueFormatFromJson(r.require("format"), r.pathOf("format"));
    // Style keys that are missing stay absent, and toJson leaves absent ones out again.
    e.icon = r.optionalString("icon");
    e.emoji = r.optionalString("emoji");
    e.color = r.optionalString("color");
    // A missing flag reads as false, and toJson always writes the flag.
    e.menuBar = r.optionalBool("menuBar").value_or(false);
    e.menuBarTextColor = r.optionalString("menuBarTextColor");
    e.menuBarBackground = r.optionalString("menuBarBackground");
    // A missing key means no rules. A present array must hold only valid rules, or the extraction
    // fails.
    if (const Json *rules = r.find("displayRules"))
        e.displayRules = DisplayRule::listFromJson(*rules, r.pathOf("displayRules"));
    return e;
}

Json toJson(const JSONPathExtraction &e)
{
    Json out = Json::object();
    out["id"] = recordjson::writeUuid(e.id);
    out["path"] = e.path;
    out["title"] = e.title;
    out["format"] = toJson(e.format);
    recordjson::putIfPresent(out, "icon", e.icon);
    recordjson::putIfPresent(out, "emoji", e.emoji);
    recordjson::putIfPresent(out, "color", e.color);
    out["menuBar"] = e.menuBar;
    recordjson::putIfPresent(out, "menuBarTextColor", e.menuBarTextColor);
    recordjson::putIfPresent(out, "menuBarBackground", e.menuBarBackground);
    // Always written, even when empty, so the key is present after a round trip.
    out["displayRules"] = toJson(e.displayRules);
    return out;
}

} // namespace quillpane
