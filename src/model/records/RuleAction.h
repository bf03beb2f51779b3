#pragma once

#include "model/CardValueType.h"
#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The overrides a display rule applies; an absent field leaves that part of the value as is.
struct RuleAction
{
    std::optional<std::string> overrideValue;
    std::optional<std::string> overrideIcon;
    std::optional<std::string> overrideEmoji;
    std::optional<std::string> overrideColor;
    std::optional<CardValueType> overrideType;

    static RuleAction fromJson(const Json &value, const std::string &path = {});

    bool operator==(const RuleAction &) const = default;
};

// Only the present overrides; none gives {}.
Json toJson(const RuleAction &action);

} // namespace quillpane
