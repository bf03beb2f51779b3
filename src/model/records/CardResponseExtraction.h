#pragma once

#include "model/JsonFwd.h"
#include "model/records/DisplayRule.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// A JSONPath extraction inside a card-data response's configuration. Texts are kept as
// read: nothing here checks "type" or "format" against the known values.
struct CardResponseExtraction
{
    std::optional<std::string> id;
    std::string path;
    std::string title;
    std::optional<std::string> type;
    std::optional<std::string> icon;
    std::optional<std::string> emoji;
    std::optional<std::string> color;
    std::optional<std::string> format;
    std::optional<bool> menuBar;
    std::optional<std::string> menuBarBackground;
    std::optional<std::vector<DisplayRule>> rules;

    static CardResponseExtraction fromJson(const Json &value, const std::string &path = {});

    bool operator==(const CardResponseExtraction &) const = default;
};

Json toJson(const CardResponseExtraction &extraction);

} // namespace quillpane

template<> struct std::hash<quillpane::CardResponseExtraction>
{
    std::size_t operator()(const quillpane::CardResponseExtraction &extraction) const noexcept;
};
