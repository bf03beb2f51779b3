#pragma once

// A user notification carried by a push or by an action result.

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

struct PushNotification
{
    std::string title;
    std::string body;
    std::optional<std::string> subtitle;
    std::optional<std::string> icon;
    std::optional<std::string> emoji;
    std::optional<std::string> sound; // "default" names the system sound
    std::optional<std::string> groupId;
    std::optional<std::string> openURL;
    std::optional<std::string> openCard;

    static PushNotification fromJson(const Json &value, const std::string &path = {});

    bool operator==(const PushNotification &) const = default;
};

Json toJson(const PushNotification &notification);
void to_json(Json &out, const PushNotification &notification);
void from_json(const Json &in, PushNotification &notification);

} // namespace quillpane
