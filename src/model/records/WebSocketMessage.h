#pragma once

// One JSON text frame a WebSocket client sends: a verb and, for "push", the push fields.
// Only "action" is required; keys a message does not list (notification, actions, ...) are
// ignored.

#include "model/JsonFwd.h"
#include "model/PushCuts.h"
#include "model/records/AnyCodable.h"
#include "model/records/PushData.h"
#include "model/records/PushItem.h"
#include "model/records/WebSocketAction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct WebSocketMessage
{
    WebSocketAction action = WebSocketAction::push;
    std::optional<std::string> card;
    std::optional<std::vector<PushItem>> items;
    std::optional<AnyCodable> value;
    std::optional<std::string> title;
    std::optional<std::string> type;
    std::optional<std::string> format;
    std::optional<std::int64_t> columns;
    // What the bounds left out as its text was read (PushText::cuts); no part of the JSON.
    PushCuts cuts;

    static WebSocketMessage fromJson(const Json &value, const std::string &path = {});

    // The push this message carries: nothing unless the action is push and a card (even an
    // empty one) is named.
    std::optional<PushData> toPushData() const;

    bool operator==(const WebSocketMessage &) const = default;
};

Json toJson(const WebSocketMessage &message);
void to_json(Json &out, const WebSocketMessage &message);
void from_json(const Json &in, WebSocketMessage &message);

} // namespace quillpane
