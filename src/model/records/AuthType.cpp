/*
 * Maps each AuthType to its text and back through one table. That text is used for JSON, for the
 * editor's labels and for the list of all cases.
 */
#include "model/records/AuthType.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
// Spaces and capitals are part of the texts and matching is exact, so "basic auth" names no case.
constexpr enumtext::Table<AuthType, 4> kTable { {
    { AuthType::none, "None" },
    { AuthType::basic, "Basic Auth" },
    { AuthType::bearer, "Bearer Token" },
    { AuthType::oauth2, "OAuth2" },
} };
} // namespace

std::string_view rawValue(AuthType value)
{
    return enumtext::toText(kTable, value);
}

std::optional<AuthType> authTypeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

const std::vector<AuthType> &allAuthTypes()
{
    // Built once on the first call and kept for the rest of the program; every caller gets a
    // reference to the same vector.
    static const std::vector<AuthType> cases = enumtext::allCases(kTable);
    return cases;
}

Json toJson(AuthType value)
{
    // Writes the raw text, e.g. AuthType::bearer as "Bearer Token".
    return Json(rawValue(value));
}

AuthType authTypeFromJson(const Json &value, const std::string &path)
{
    return enumtext::fromJson(kTable, value, path, "AuthType");
}

} // namespace quillpane
