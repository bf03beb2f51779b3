/*
 * Codes a card's extra request header as a JSON object and decides, from the header name alone,
 * whether its value should be treated as a credential when exporting.
 */
#include "model/records/HTTPHeader.h"

#include "model/Text.h"
#include "model/records/RecordJson.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillpane {

// All three keys are required, and the value is taken as it stands, including the value of a
// credential header.
HTTPHeader HTTPHeader::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    HTTPHeader h;
    h.id = recordjson::readUuid(r.require("id"), r.pathOf("id"));
    h.key = r.requireString("key");
    h.value = r.requireString("value");
    return h;
}

bool HTTPHeader::carriesCredentials() const
{
    // Header names are ASCII; only those letters are folded.
    std::string name = key;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // Trimming after folding makes a name such as " Cookie " match. The view points into the local
    // name, which outlives it.
    const std::string_view trimmed = text::trimBlanks(name);
    if (trimmed == "cookie")
        return true;
    // "auth" covers Authorization and Proxy-Authorization.
    constexpr std::array<std::string_view, 4> parts { "key", "token", "secret", "auth" };
    // This is a substring test. x-api-key matches on key and content-type matches nothing, while a
    // name such as x-author also matches, because it contains auth.
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view part) { return trimmed.find(part) != std::string_view::npos; });
}

Json toJson(const HTTPHeader &h)
{
    Json out = Json::object();
    out["id"] = recordjson::writeUuid(h.id);
    out["key"] = h.key;
    out["value"] = h.value;
    return out;
}

} // namespace quillpane
