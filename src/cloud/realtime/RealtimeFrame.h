#pragma once

// The channel protocol's text frames as plain values, apart from the socket and the channels
// that act on them, so that what the server sends is read in one place.

#include "cloud/realtime/RealtimeChangeEvent.h"
#include "model/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// One frame: "topic", "event", "payload", "ref".
struct RealtimeFrame
{
    std::string topic;
    std::string event;
    Json payload = Json::object(); // as sent, of any kind; an empty object when absent
    std::string ref; // empty when absent or not text
};

// nullopt unless the text is a JSON object whose "topic" and "event" are text.
std::optional<RealtimeFrame> parseRealtimeFrame(std::string_view text);

// A frame as the client sends it; "join_ref" only when given.
Json realtimeFrameJson(const std::string &topic, const std::string &event, Json payload,
                       const std::string &ref, const std::optional<std::string> &joinRef = std::nullopt);

// The payload of a "postgres_changes" frame: the subscriptions it is for and the change.
struct RealtimePostgresChange
{
    // The integral entries of "ids"; other entries name no subscription.
    std::vector<std::int64_t> ids;
    RealtimeChangeEvent event;
};

// nullopt unless the payload is an object with an "ids" array and a "data" object whose "type"
// is a known change type. A missing or non-text "schema" or "table" reads as empty, a missing
// or non-object "record" or "old_record" as an empty object.
std::optional<RealtimePostgresChange> decodePostgresChange(const Json &payload);

} // namespace quillpane
