#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quillpane {

// How a desktop panel arranges its card's items: the card's own column count, one column, or
// a fixed number of columns.
enum class DesktopWidgetLayout { grid, compact, col1, col2, col3, col4, col5, col6, col7, col8 };

inline constexpr std::array kDesktopWidgetLayouts {
    DesktopWidgetLayout::grid, DesktopWidgetLayout::compact, DesktopWidgetLayout::col1,
    DesktopWidgetLayout::col2, DesktopWidgetLayout::col3,    DesktopWidgetLayout::col4,
    DesktopWidgetLayout::col5, DesktopWidgetLayout::col6,    DesktopWidgetLayout::col7,
    DesktopWidgetLayout::col8,
};
// Where a layout is needed and none is known.
inline constexpr DesktopWidgetLayout kFallbackDesktopWidgetLayout = DesktopWidgetLayout::grid;

std::string_view rawValue(DesktopWidgetLayout layout);
std::optional<DesktopWidgetLayout> desktopWidgetLayoutFromRawValue(std::string_view text);
// "Grid (Auto)", "Compact", "1 Column", "2 Columns" … "8 Columns".
std::string_view label(DesktopWidgetLayout layout);
// The columns of col1 … col8; 0 for grid and compact.
int fixedColumns(DesktopWidgetLayout layout);

} // namespace quillpane
