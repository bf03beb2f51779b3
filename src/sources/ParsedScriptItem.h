#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

// One entry of menu-style script output: a line's text with its "|" parameters read.
struct ParsedScriptItem
{
    std::string title;
    std::optional<std::string> value;
    std::optional<std::string> icon; // "sfimage", else "sf"
    std::optional<std::string> color;
    std::optional<std::string> href;
    std::optional<std::string> font;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> length;
    bool isSubmenu = false;
    std::int64_t submenuLevel = 0; // leading "--" pairs
    bool isDisabled = false;
    bool isAlternate = false;
    bool showInDropdownOnly = false; // after the first "---", or "dropdown=true"

    bool operator==(const ParsedScriptItem &) const = default;
};

} // namespace quillpane
