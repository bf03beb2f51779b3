#pragma once

#include <optional>
#include <string>

namespace quillpane {

// One text item the status bar draws; built by the status bar from card states and items.
struct MenuBarItem
{
    std::string value;
    std::optional<std::string> textColor; // colour text for the text and icon
    std::optional<std::string> backgroundColor;
    std::optional<std::string> icon; // symbol name drawn before the text
};

} // namespace quillpane
