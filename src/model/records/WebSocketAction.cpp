/*
 * One table of the four verbs and their texts serves all three conversions, so a new case needs
 * its row here; each text equals its case's name.
 */
#include "model/records/WebSocketAction.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
constexpr enumtext::Table<WebSocketAction, 4> kActions { {
    { WebSocketAction::push, "push" },
    { WebSocketAction::subscribe, "subscribe" },
    { WebSocketAction::unsubscribe, "unsubscribe" },
    { WebSocketAction::list, "list" },
} };
} // namespace

std::string_view rawValue(WebSocketAction action)
{
    return enumtext::toText(kActions, action);
}

std::optional<WebSocketAction> webSocketActionFromRawValue(std::string_view text)
{
    return enumtext::fromText(kActions, text);
}

WebSocketAction webSocketActionFromJson(const Json &value, const std::string &path)
{
    return enumtext::fromJson(kActions, value, path, "WebSocketAction");
}

} // namespace quillpane
