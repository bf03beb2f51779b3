/*
 * Maps each ActionStyle to the text used in JSON and back, using one table for all three lookups.
 */
#include "model/records/ActionStyle.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
constexpr enumtext::Table<ActionStyle, 3> kStyles { {
    { ActionStyle::default_, "default" },
    { ActionStyle::primary, "primary" },
    { ActionStyle::destructive, "destructive" },
} };
} // namespace

std::string_view rawValue(ActionStyle style)
{
    return enumtext::toText(kStyles, style);
}

std::optional<ActionStyle> actionStyleFromRawValue(std::string_view text)
{
    return enumtext::fromText(kStyles, text);
}

ActionStyle actionStyleFromJson(const Json &value, const std::string &path)
{
    // The type name "ActionStyle" is passed so that a failed read can name it.
    return enumtext::fromJson(kStyles, value, path, "ActionStyle");
}

} // namespace quillpane
