#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// The verb of one WebSocket message from a client.
enum class WebSocketAction { push, subscribe, unsubscribe, list };

std::string_view rawValue(WebSocketAction action);
std::optional<WebSocketAction> webSocketActionFromRawValue(std::string_view text);
// Fails on a non-string or a text that names no case (matched exactly, case-sensitively).
WebSocketAction webSocketActionFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
