#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The payload of a timer value. `target` is in seconds: a moment (since 1970) counted
// towards or from, or the length of a duration. `mode` is "countdown" (the view's reading
// of an absent mode), "elapsed" or "duration"; `format` one of "auto", "days", "hh:mm:ss",
// "mm:ss", "compact". Neither is checked here.
struct TimerData
{
    double target = 0;
    std::optional<std::string> mode;
    std::optional<std::string> format;

    static TimerData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
