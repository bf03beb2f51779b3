/*
 * Decodes one cloud extraction, converts it to a local JSONPathExtraction and encodes it back.
 * fromJson requires only path and title. toJson writes those two always and each optional field
 * only when it is set, so a decode and encode round trip keeps absent fields absent.
 */
#include "model/cloud/APICardExtraction.h"

#include "model/Json.h"

namespace quillpane {

APICardExtraction APICardExtraction::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    APICardExtraction e;
    e.id = r.optionalString("id");
    e.path = r.requireString("path");
    e.title = r.requireString("title");
    e.type = r.optionalString("type");
    e.icon = r.optionalString("icon");
    e.emoji = r.optionalString("emoji");
    e.color = r.optionalString("color");
    e.format = r.optionalString("format");
    e.menuBar = r.optionalBool("menuBar");
    e.menuBarBackground = r.optionalString("menuBarBackground");
    return e;
}

JSONPathExtraction APICardExtraction::toJSONPathExtraction() const
{
    JSONPathExtraction out;
    // A missing id, or one that does not parse as a UUID, gets a new random id. The local id stays
    // the same across conversions only when the sender kept a valid one.
    const std::optional<Uuid> parsed = id ? Uuid::parse(*id) : std::nullopt;
    out.id = parsed ? *parsed : Uuid::random();
    out.path = path;
    out.title = title;
    // An absent format is looked up as empty text. Any text the lookup does not match falls back
    // to none.
    out.format = valueFormatFromRawValue(format.value_or("")).value_or(ValueFormat::none);
    out.icon = icon;
    out.emoji = emoji;
    out.color = color;
    // A missing flag means the extraction is not shown in the status bar.
    out.menuBar = menuBar.value_or(false);
    out.menuBarBackground = menuBarBackground;
    return out;
}

Json toJson(const APICardExtraction &e)
{
    Json out = Json::object();
    json::putIfPresent(out, "id", e.id);
    out["path"] = e.path;
    out["title"] = e.title;
    // "type" is written back even though the conversion never reads it.
    json::putIfPresent(out, "type", e.type);
    json::putIfPresent(out, "icon", e.icon);
    json::putIfPresent(out, "emoji", e.emoji);
    json::putIfPresent(out, "color", e.color);
    json::putIfPresent(out, "format", e.format);
    json::putIfPresent(out, "menuBar", e.menuBar);
    json::putIfPresent(out, "menuBarBackground", e.menuBarBackground);
    return out;
}

} // namespace quillpane
