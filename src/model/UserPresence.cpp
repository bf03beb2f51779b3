#include "model/UserPresence.h"

#include "model/Json.h"

#include <array>

namespace quillpane {

namespace {

constexpr std::array<std::pair<UserPresence, std::string_view>, 4> kRaw { {
    { UserPresence::active, "active" },
    { UserPresence::away, "away" },
    { UserPresence::busy, "busy" },
    { UserPresence::offline, "offline" },
} };

} // namespace

std::string_view rawValue(UserPresence presence)
{
    for (const auto &[p, raw] : kRaw)
        if (p == presence)
            return raw;
    return "offline";
}

std::optional<UserPresence> userPresenceFromRawValue(std::string_view text)
{
    for (const auto &[p, raw] : kRaw)
        if (raw == text)
            return p;
    return std::nullopt;
}

Json toJson(UserPresence presence)
{
    return Json(std::string(rawValue(presence)));
}

UserPresence userPresenceFromJson(const Json &json, const std::string &path)
{
    const std::string text = json::asString(json, path);
    if (auto p = userPresenceFromRawValue(text))
        return *p;
    json::fail(path, "unknown UserPresence value \"" + text + "\"");
}

} // namespace quillpane
