/*
 * Reads and writes the JSON frames of the realtime protocol. The readers check only the fields
 * they need and default the rest, so partial messages give nullopt or empty values.
 * realtimeFrameJson builds outgoing frames, and decodePostgresChange reads the payload of a
 * postgres_changes frame.
 */
#include "cloud/realtime/RealtimeFrame.h"

#include <utility>

namespace quillpane {

namespace {

// A missing or non-text entry reads as empty text; for example, "ref": 5 gives "".
std::string textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing or non-object entry reads as an empty object.
Json objectOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

} // namespace

std::optional<RealtimeFrame> parseRealtimeFrame(std::string_view text)
{
    auto frame = json::tryParse(text);
    if (!frame || !frame->is_object())
        return std::nullopt;
    const auto topic = frame->find("topic");
    const auto event = frame->find("event");
    if (topic == frame->end() || !topic->is_string() || event == frame->end() || !event->is_string())
        return std::nullopt;
    RealtimeFrame out;
    out.topic = topic->get<std::string>();
    out.event = event->get<std::string>();
    out.ref = textOf(*frame, "ref");
    // The payload is kept whatever its kind; moving it out is fine because the parsed frame is
    // local.
    if (const auto payload = frame->find("payload"); payload != frame->end())
        out.payload = std::move(*payload);
    return out;
}

Json realtimeFrameJson(const std::string &topic, const std::string &event, Json payload,
                       const std::string &ref, const std::optional<std::string> &joinRef)
{
    Json out = Json::object();
    out["topic"] = topic;
    out["event"] = event;
    out["payload"] = std::move(payload);
    // "ref" is always written, even when empty; "join_ref" is written only when given.
    out["ref"] = ref;
    if (joinRef)
        out["join_ref"] = *joinRef;
    return out;
}

std::optional<RealtimePostgresChange> decodePostgresChange(const Json &payload)
{
    if (!payload.is_object())
        return std::nullopt;
    const auto ids = payload.find("ids");
    const auto data = payload.find("data");
    if (ids == payload.end() || !ids->is_array() || data == payload.end() || !data->is_object())
        return std::nullopt;
    const auto typeIt = data->find("type");
    if (typeIt == data->end() || !typeIt->is_string())
        return std::nullopt;
    // A type outside the three in the table (for example "TRUNCATE") rejects the whole payload.
    const auto type = RealtimeChangeEvent::typeFromRawValue(typeIt->get<std::string>());
    if (!type)
        return std::nullopt;
    RealtimePostgresChange change;
    // Entries that json::toInt64 cannot read are skipped, so the change still reaches the
    // subscriptions whose ids it could read.
    for (const Json &id : *ids)
        if (const auto number = json::toInt64(id))
            change.ids.push_back(*number);
    change.event.type = *type;
    change.event.schema = textOf(*data, "schema");
    change.event.table = textOf(*data, "table");
    change.event.record = objectOf(*data, "record");
    change.event.oldRecord = objectOf(*data, "old_record");
    return change;
}

} // namespace quillpane
