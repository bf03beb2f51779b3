#pragma once

#include "model/JsonFwd.h"
#include "model/UserPresence.h"

#include <optional>
#include <string>

namespace quillpane {

// One person of an avatar group.
struct AvatarUser
{
    std::string name;
    std::optional<std::string> avatar;
    std::optional<std::string> initials;
    // Read tolerantly: a raw value, else a presence word in any letter case ("dnd",
    // "do not disturb", "idle", ...); an unrecognised word leaves it absent.
    std::optional<UserPresence> status;
    std::optional<std::string> role;
    std::optional<std::string> color;

    std::string id() const { return name; }

    // What to draw when there is no picture: `initials` as given when not empty, else
    // the first characters of the first two space-separated words of the name (or its
    // first two characters), upper-cased.
    std::string displayInitials() const;

    static AvatarUser fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
