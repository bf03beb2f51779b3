/*
 * Maps UserPresence to and from its lower-case text through one table, which serves both plain
 * text lookups and the JSON reader and writer, so the two stay in step.
 */
#include "model/UserPresence.h"

#include "model/Json.h"
#include "model/records/EnumText.h"

namespace quillpane {

namespace {

constexpr enumtext::Table<UserPresence, 4> kRaw { {
    { UserPresence::active, "active" },
    { UserPresence::away, "away" },
    { UserPresence::busy, "busy" },
    { UserPresence::offline, "offline" },
} };

} // namespace

std::string_view rawValue(UserPresence presence)
{
    // A value that has no row in the table is written as "offline".
    return enumtext::toText(kRaw, presence, "offline");
}

std::optional<UserPresence> userPresenceFromRawValue(std::string_view text)
{
    return enumtext::fromText(kRaw, text);
}

Json toJson(UserPresence presence)
{
    return Json(std::string(rawValue(presence)));
}

UserPresence userPresenceFromJson(const Json &json, const std::string &path)
{
    return enumtext::fromPayloadJson(kRaw, json, path, "UserPresence");
}

} // namespace quillpane
