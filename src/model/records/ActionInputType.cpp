/*
 * Maps each ActionInputType to the text used in JSON and back. One table serves all three lookups,
 * so a new case needs a new row there and a larger table size.
 */
#include "model/records/ActionInputType.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
// Each case appears once and each text once, so lookups in either direction find a single match.
constexpr enumtext::Table<ActionInputType, 5> kTypes { {
    { ActionInputType::text, "text" },
    { ActionInputType::textarea, "textarea" },
    { ActionInputType::select, "select" },
    { ActionInputType::radio, "radio" },
    { ActionInputType::checkbox, "checkbox" },
} };
} // namespace

std::string_view rawValue(ActionInputType type)
{
    return enumtext::toText(kTypes, type);
}

std::optional<ActionInputType> actionInputTypeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTypes, text);
}

ActionInputType actionInputTypeFromJson(const Json &value, const std::string &path)
{
    // A non-string or unknown text fails the read; "ActionInputType" names the type in the error.
    return enumtext::fromJson(kTypes, value, path, "ActionInputType");
}

} // namespace quillpane
