#pragma once

#include "model/JsonFwd.h"
#include "model/StageItem.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The payload of a stages value: stages in process order.
struct StagesData
{
    std::vector<StageItem> stages;
    std::optional<bool> showConnectors;
    std::optional<bool> showLabels;
    std::optional<bool> vertical;
    std::optional<std::string> summary;

    static StagesData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
