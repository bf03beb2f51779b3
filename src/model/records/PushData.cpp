/*
 * Turns a pushed message into PushData and back, and turns PushData into the card entries it
 * shows. fromText parses the raw text with PushText, decodes the JSON through fromJson, and keeps
 * the cuts PushText reports. toCardItems then makes one entry per pushed item, or one entry from a
 * bare value. If neither is present, it makes none.
 */
#include "model/records/PushData.h"

#include "model/CardData.h"
#include "model/Json.h"
#include "model/PushConversion.h"
#include "model/Uuid.h"
#include "model/records/PushText.h"
#include "model/records/RecordJson.h"

namespace quillpane {

PushData PushData::fromText(std::string_view text)
{
    const PushText read = PushText::read(text);
    // decode hands the parsed JSON to fromJson, which then starts from its default empty path.
    PushData push = read.decode([](const Json &json) { return fromJson(json); });
    // The cuts come from the text reader rather than the JSON, so they are set after decoding.
    push.cuts = read.cuts();
    return push;
}

PushData PushData::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    PushData p;
    // A missing card reads as an empty string, and toJson always writes card, so the key appears
    // after a round trip.
    p.card = r.optionalString("card").value_or(std::string());
    p.workspace_id = r.optionalString("workspace_id");

    // The value is kept as any JSON kind through AnyCodable, and it is absent only when the key is
    // missing.
    if (const Json *v = r.find("value"))
        p.value = AnyCodable::fromJson(*v);
    p.title = r.optionalString("title");
    p.type = r.optionalString("type");
    p.format = r.optionalString("format");
    p.columns = r.optionalInt64("columns");
    p.menuBar = r.optionalBool("menuBar");
    p.menuBarBackground = r.optionalString("menuBarBackground");
    if (const Json *n = r.find("notification"))
        p.notification = PushNotification::fromJson(*n, r.pathOf("notification"));
    // Actions must be read before items, because actionBudgetForItems uses the actions already
    // read.
    if (const Json *actions = r.find("actions"))
        p.actions = CardAction::listFromJson(*actions, r.pathOf("actions"));
    // The card's own actions first; its items' share what is left.
    if (const Json *items = r.find("items"))
        p.items = PushItem::listFromJson(*items, r.pathOf("items"), p.actionBudgetForItems());
    return p;
}

Json toJson(const PushData &p)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    out["card"] = p.card;
    putIfPresent(out, "workspace_id", p.workspace_id);
    // Each optional is written only when it is present, and items are coded element by element
    // with PushItem's writer.
    putIfPresent(out, "items", p.items, recordjson::writeList<PushItem>);
    putIfPresent(out, "value", p.value, json::viaToJson);
    putIfPresent(out, "title", p.title);
    putIfPresent(out, "type", p.type);
    putIfPresent(out, "format", p.format);
    putIfPresent(out, "columns", p.columns);
    putIfPresent(out, "menuBar", p.menuBar);
    putIfPresent(out, "menuBarBackground", p.menuBarBackground);
    putIfPresent(out, "notification", p.notification, json::viaToJson);
    putIfPresent(out, "actions", p.actions, json::viaToJson);
    return out;
}

void to_json(Json &out, const PushData &push)
{
    out = toJson(push);
}

void from_json(const Json &in, PushData &push)
{
    // Reads with an empty path, so error messages start at the root.
    push = PushData::fromJson(in);
}

std::vector<CardData> PushData::toCardItems(bool defaultMenuBar,
                                            const std::optional<std::string> &defaultMenuBarBackground,
                                            const std::optional<std::string> &defaultMenuBarTextColor,
                                            const Clock &clock) const
{
    std::vector<CardData> out;
    // When items is set it decides the result, even if it is empty; value, title and type are then
    // ignored.
    if (items) {
        out.reserve(items->size());
        for (const auto &item : *items)
            out.push_back(
                item.toCardData(defaultMenuBar, defaultMenuBarBackground, defaultMenuBarTextColor, clock));
        return out;
    }
    // With neither items nor value, there are no entries.
    if (!value)
        return out;

    // A missing type, or one that matches no raw value, is shown as text rather than failing.
    const std::optional<CardValueType> named = type ? cardValueTypeFromRawValue(*type) : std::nullopt;
    const CardValueType kind = named.value_or(CardValueType::text);

    CardData d;
    // Each call draws a fresh random id, so converting the same push twice gives two different
    // ids.
    d.id = Uuid::random().toString();
    d.title = title.value_or("Value");
    d.setValue(pushedBareValue(kind, *value, clock));
    d.valueCut = valueCut;
    // The push's own settings override the card defaults, which apply only when the push leaves a
    // setting out.
    d.menuBar = menuBar.value_or(defaultMenuBar);
    d.menuBarBackground = menuBarBackground ? menuBarBackground : defaultMenuBarBackground;
    d.format = format;
    out.push_back(std::move(d));
    return out;
}

} // namespace quillpane
