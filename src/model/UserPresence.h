#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// The presence of one person in an avatar group.
enum class UserPresence { active, away, busy, offline };

std::string_view rawValue(UserPresence presence);
std::optional<UserPresence> userPresenceFromRawValue(std::string_view text);

Json toJson(UserPresence presence);
UserPresence userPresenceFromJson(const Json &json, const std::string &path = {});

} // namespace quillpane
