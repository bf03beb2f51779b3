#pragma once

#include "model/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

// One row of a menu value (menu-style script output, pushes or card-data JSON).
struct MenuItemData
{
    std::string title;
    std::optional<std::string> value;
    std::optional<std::string> icon;
    std::optional<std::string> color;
    std::optional<std::string> href;
    std::optional<std::string> font;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> length;
    std::int64_t submenuLevel = 0;
    bool isDisabled = false;
    bool isAlternate = false;
    bool isSeparator = false;
    bool showInMenuBarOnly = false;

    // title, "-", submenuLevel, "-", "true"/"false" for isSeparator.
    std::string id() const;

    bool operator==(const MenuItemData &) const = default;

    static MenuItemData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
