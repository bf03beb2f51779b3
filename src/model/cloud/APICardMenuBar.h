#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The default status-bar presentation of a cloud card.
struct APICardMenuBar
{
    std::optional<bool> enabled;
    std::optional<std::string> background;
    std::optional<std::string> textColor;

    static APICardMenuBar fromJson(const Json &value, const std::string &path = {});

    bool operator==(const APICardMenuBar &) const = default;
};

Json toJson(const APICardMenuBar &menuBar);

} // namespace quillpane
