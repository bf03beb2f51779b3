/*
 * Reads and writes one avatar user as JSON and works out the initials drawn in place of a picture.
 * Reading is strict for "name" and the optional strings but lenient for "status", which falls back
 * from the raw presence value to a table of presence words.
 */
#include "model/AvatarUser.h"

#include "model/Json.h"
#include "model/Text.h"

#include <array>
#include <vector>

namespace quillpane {

namespace {

std::optional<UserPresence> presenceFromWord(std::string_view word)
{
    // The lookup is an exact match against the lower-cased whole text, so "Do Not Disturb" matches
    // while " dnd" or "do-not-disturb" does not.
    static constexpr std::array<std::pair<std::string_view, UserPresence>, 10> kWords { {
        { "active", UserPresence::active },
        { "online", UserPresence::active },
        { "available", UserPresence::active },
        { "away", UserPresence::away },
        { "idle", UserPresence::away },
        { "busy", UserPresence::busy },
        { "dnd", UserPresence::busy },
        { "do not disturb", UserPresence::busy },
        { "offline", UserPresence::offline },
        { "unavailable", UserPresence::offline },
    } };
    const std::string t = text::toLower(word);
    for (const auto &[w, p] : kWords)
        if (t == w)
            return p;
    return std::nullopt;
}

} // namespace

std::string AvatarUser::displayInitials() const
{
    if (initials && !initials->empty())
        return *initials;
    // Only the plain space separates words; a tab does not.
    std::vector<std::string_view> pieces;
    std::string_view rest = name;
    // Empty pieces from repeated spaces are skipped: "Grace  Hopper" gives the pieces "Grace" and
    // "Hopper", hence "GH".
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        const auto piece = rest.substr(0, space);
        if (!piece.empty())
            pieces.push_back(piece);
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    // With fewer than two words, the first two characters of the whole name are used, so "ada"
    // gives "AD".
    if (pieces.size() < 2)
        return text::toUpper(text::graphemePrefix(name, 2));
    return text::toUpper(text::graphemePrefix(pieces[0], 1) + text::graphemePrefix(pieces[1], 1));
}

AvatarUser AvatarUser::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    AvatarUser u;
    u.name = r.requireString("name");
    u.avatar = r.optionalString("avatar");
    u.initials = r.optionalString("initials");
    u.role = r.optionalString("role");
    u.color = r.optionalString("color");
    // A status that is not a string is ignored rather than failing the read.
    if (const Json *s = r.find("status"); s && s->is_string()) {
        const auto &text = s->get_ref<const std::string &>();
        u.status = userPresenceFromRawValue(text);
        if (!u.status)
            u.status = presenceFromWord(text);
    }
    return u;
}

Json AvatarUser::toJson() const
{
    Json j = Json::object();
    j["name"] = name;
    json::putIfPresent(j, "avatar", avatar);
    json::putIfPresent(j, "initials", initials);
    // Only the parsed presence is kept, so a word such as "idle" is written back in its presence's
    // own form, not as the word.
    json::putIfPresent(j, "status", status, json::viaToJson);
    json::putIfPresent(j, "role", role);
    json::putIfPresent(j, "color", color);
    return j;
}

} // namespace quillpane
