/*
 * Reads, writes and hashes one JSONPath extraction from a card-data response. Only path and title
 * are required. Every other key is taken when present and written back only when set. The hash
 * covers all eleven compared fields, and the rules list enters through its encoded form.
 */
#include "model/records/CardResponseExtraction.h"

#include "model/records/RecordHash.h"
#include "model/records/RecordJson.h"

namespace quillpane {

CardResponseExtraction CardResponseExtraction::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardResponseExtraction e;
    e.id = r.optionalString("id");
    // A missing or non-string path or title fails the read of this extraction. Nothing checks
    // whether the text is empty.
    e.path = r.requireString("path");
    e.title = r.requireString("title");
    e.type = r.optionalString("type");
    e.icon = r.optionalString("icon");
    e.emoji = r.optionalString("emoji");
    e.color = r.optionalString("color");
    e.format = r.optionalString("format");
    e.menuBar = r.optionalBool("menuBar");
    e.menuBarBackground = r.optionalString("menuBarBackground");
    // Without a "rules" key the field stays nullopt, and toJson then omits it instead of writing
    // an empty list.
    if (const Json *rules = r.find("rules"))
        e.rules = DisplayRule::listFromJson(*rules, r.pathOf("rules"));
    return e;
}

Json toJson(const CardResponseExtraction &e)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    putIfPresent(out, "id", e.id);
    // path and title are written unconditionally because every read record has them.
    out["path"] = e.path;
    out["title"] = e.title;
    putIfPresent(out, "type", e.type);
    putIfPresent(out, "icon", e.icon);
    putIfPresent(out, "emoji", e.emoji);
    putIfPresent(out, "color", e.color);
    putIfPresent(out, "format", e.format);
    putIfPresent(out, "menuBar", e.menuBar);
    putIfPresent(out, "menuBarBackground", e.menuBarBackground);
    putIfPresent(out, "rules", e.rules, json::viaToJson);
    return out;
}

} // namespace quillpane

std::size_t std::hash<quillpane::CardResponseExtraction>::operator()(
    const quillpane::CardResponseExtraction &e) const noexcept
{
    using quillpane::recordhash::add;
    // Each field is mixed in, in declaration order. An absent rules list mixes in 0 where its
    // encoded text would otherwise go.
    std::size_t seed = 0;
    add(seed, e.id);
    add(seed, e.path);
    add(seed, e.title);
    add(seed, e.type);
    add(seed, e.icon);
    add(seed, e.emoji);
    add(seed, e.color);
    add(seed, e.format);
    add(seed, e.menuBar);
    add(seed, e.menuBarBackground);
    // Rules have no hash of their own; equal rule lists encode to identical bytes.
    if (e.rules)
        add(seed, quillpane::json::describe(quillpane::toJson(*e.rules)));
    else
        quillpane::recordhash::combine(seed, 0);
    return seed;
}
