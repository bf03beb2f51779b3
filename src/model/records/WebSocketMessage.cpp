/*
 * Decodes a client's WebSocket frame, encodes it back, and turns a push message into the PushData
 * of a push. Reading goes through an ObjectReader in which only "action" is required. to_json and
 * from_json let the JSON library convert the type by calling the same two functions.
 */
#include "model/records/WebSocketMessage.h"

#include "model/Json.h"
#include "model/records/RecordJson.h"

namespace quillpane {

WebSocketMessage WebSocketMessage::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    WebSocketMessage m;
    m.action = webSocketActionFromJson(r.require("action"), r.pathOf("action"));
    m.card = r.optionalString("card");
    // A message has no card actions: its items share the whole of a card's.
    if (const Json *items = r.find("items"))
        m.items = PushItem::listFromJson(*items, r.pathOf("items"), CardAction::kMaxPerCard);
    if (const Json *v = r.find("value"))
        m.value = AnyCodable::fromJson(*v);
    m.title = r.optionalString("title");
    m.type = r.optionalString("type");
    m.format = r.optionalString("format");
    m.columns = r.optionalInt64("columns");
    return m;
}

std::optional<PushData> WebSocketMessage::toPushData() const
{
    // A subscribe, unsubscribe or list message gives nothing, and so does a push with no card; the
    // card name itself is copied as it is, even when empty.
    if (action != WebSocketAction::push || !card)
        return std::nullopt;
    PushData p;
    p.card = *card;
    p.items = items;
    p.value = value;
    p.title = title;
    p.type = type;
    p.format = format;
    p.columns = columns;
    // The cuts carry over, so what the bounds left out of the text stays known to the push, even
    // though they are never written to JSON.
    p.cuts = cuts;
    return p;
}

Json toJson(const WebSocketMessage &m)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    // The action is always written, as its raw text: push gives "push".
    out["action"] = std::string(rawValue(m.action));
    putIfPresent(out, "card", m.card);
    putIfPresent(out, "items", m.items, recordjson::writeList<PushItem>);
    putIfPresent(out, "value", m.value, json::viaToJson);
    putIfPresent(out, "title", m.title);
    putIfPresent(out, "type", m.type);
    putIfPresent(out, "format", m.format);
    putIfPresent(out, "columns", m.columns);
    return out;
}

void to_json(Json &out, const WebSocketMessage &message)
{
    out = toJson(message);
}

void from_json(const Json &in, WebSocketMessage &message)
{
    // Read from the root with an empty path, so error paths start at the message's own keys.
    message = WebSocketMessage::fromJson(in);
}

} // namespace quillpane
