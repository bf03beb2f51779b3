#pragma once

#include "model/JsonFwd.h"
#include "model/records/JSONPathExtraction.h"

#include <optional>
#include <string>

namespace quillpane {

// One JSONPath extraction of a cloud card.
struct APICardExtraction
{
    std::optional<std::string> id; // a UUID in its text form, if the sender kept one
    std::string path;
    std::string title;
    std::optional<std::string> type; // carried, not read by the conversion
    std::optional<std::string> icon;
    std::optional<std::string> emoji;
    std::optional<std::string> color;
    std::optional<std::string> format; // a ValueFormat raw value
    std::optional<bool> menuBar;
    std::optional<std::string> menuBarBackground;

    static APICardExtraction fromJson(const Json &value, const std::string &path = {});

    // Never fails: an unknown format becomes none, a missing or invalid id a fresh UUID.
    JSONPathExtraction toJSONPathExtraction() const;

    bool operator==(const APICardExtraction &) const = default;
};

Json toJson(const APICardExtraction &extraction);

} // namespace quillpane
