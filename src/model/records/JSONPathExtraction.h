#pragma once

#include "model/JsonFwd.h"
#include "model/Uuid.h"
#include "model/ValueFormat.h"
#include "model/records/DisplayRule.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// How an HTTP card takes one value out of a JSON body and shows it as an item.
struct JSONPathExtraction
{
    Uuid id;
    std::string path;
    std::string title;
    ValueFormat format = ValueFormat::none;
    std::optional<std::string> icon;
    std::optional<std::string> emoji;
    std::optional<std::string> color;
    bool menuBar = false;
    std::optional<std::string> menuBarTextColor;
    std::optional<std::string> menuBarBackground;
    std::vector<DisplayRule> displayRules;

    static JSONPathExtraction fromJson(const Json &value, const std::string &path = {});

    bool operator==(const JSONPathExtraction &) const = default;
};

Json toJson(const JSONPathExtraction &extraction);

} // namespace quillpane
