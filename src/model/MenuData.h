#pragma once

#include "model/JsonFwd.h"
#include "model/MenuItemData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The payload of a menu value: all rows in order, the first `headerItemCount` being header rows.
struct MenuData
{
    std::vector<MenuItemData> items;
    std::int64_t headerItemCount = 0;
    std::optional<bool> compact;

    bool operator==(const MenuData &) const = default;

    static MenuData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
