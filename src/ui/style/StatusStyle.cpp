/*
 * Maps a card value's status level to a colour name, a symbol name and a label, with fixed
 * fallbacks when the value holds no status. statusColor sends the name through colorFromString, so
 * status colours come from the same table as named card colours.
 */
#include "ui/style/StatusStyle.h"

namespace quillpane {

namespace {

// Null when the value is not a status, which each function below checks first.
const CardValue::Status *statusOf(const CardValue &value)
{
    return value.getIf<CardValueType::status>();
}

} // namespace

std::string_view statusColorName(const CardValue &value)
{
    const auto *status = statusOf(value);
    if (!status)
        return "blue";
    switch (status->level) {
    case StatusLevel::success:
        return "green";
    case StatusLevel::warning:
        return "orange";
    case StatusLevel::error:
        return "red";
    case StatusLevel::info:
        return "blue";
    case StatusLevel::pending:
        return "gray";
    case StatusLevel::unknown:
        return "blue";
    }
    // Reached only for a level outside the listed ones.
    return "blue";
}

AdaptiveColor statusColor(const CardValue &value)
{
    // Every name the switch returns is in colorFromString's table; the gray fallback covers a name
    // that is not.
    return colorFromString(std::string(statusColorName(value))).value_or(systemColor(SystemColor::gray));
}

std::string_view statusSymbolName(const CardValue &value)
{
    const auto *status = statusOf(value);
    if (!status)
        return "text.bubble.fill";
    switch (status->level) {
    case StatusLevel::success:
        return "checkmark.circle.fill";
    case StatusLevel::warning:
        return "exclamationmark.triangle.fill";
    case StatusLevel::error:
        return "xmark.circle.fill";
    case StatusLevel::info:
        return "info.circle.fill";
    case StatusLevel::pending:
        return "clock.fill";
    case StatusLevel::unknown:
        return "text.bubble.fill";
    }
    return "text.bubble.fill";
}

std::string statusText(const CardValue &value)
{
    const auto *status = statusOf(value);
    return status ? status->label : std::string("Unknown");
}

} // namespace quillpane
