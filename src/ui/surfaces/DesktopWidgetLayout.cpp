/*
 * Maps each desktop panel layout to its stored text and its menu label, and stored text back to a
 * layout, through two fixed tables that list the same ten cases. It also gives a layout's fixed
 * column count, taken from the layout's place in the enum.
 */
#include "ui/surfaces/DesktopWidgetLayout.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {

constexpr enumtext::Table<DesktopWidgetLayout, 10> kRaw { {
    { DesktopWidgetLayout::grid, "grid" },
    { DesktopWidgetLayout::compact, "compact" },
    { DesktopWidgetLayout::col1, "col1" },
    { DesktopWidgetLayout::col2, "col2" },
    { DesktopWidgetLayout::col3, "col3" },
    { DesktopWidgetLayout::col4, "col4" },
    { DesktopWidgetLayout::col5, "col5" },
    { DesktopWidgetLayout::col6, "col6" },
    { DesktopWidgetLayout::col7, "col7" },
    { DesktopWidgetLayout::col8, "col8" },
} };

constexpr enumtext::Table<DesktopWidgetLayout, 10> kLabels { {
    { DesktopWidgetLayout::grid, "Grid (Auto)" },
    { DesktopWidgetLayout::compact, "Compact" },
    { DesktopWidgetLayout::col1, "1 Column" },
    { DesktopWidgetLayout::col2, "2 Columns" },
    { DesktopWidgetLayout::col3, "3 Columns" },
    { DesktopWidgetLayout::col4, "4 Columns" },
    { DesktopWidgetLayout::col5, "5 Columns" },
    { DesktopWidgetLayout::col6, "6 Columns" },
    { DesktopWidgetLayout::col7, "7 Columns" },
    { DesktopWidgetLayout::col8, "8 Columns" },
} };

} // namespace

std::string_view rawValue(DesktopWidgetLayout layout)
{
    // The "grid" here is the text given for a layout the table has no entry for.
    return enumtext::toText(kRaw, layout, "grid");
}

std::optional<DesktopWidgetLayout> desktopWidgetLayoutFromRawValue(std::string_view text)
{
    // Only the raw texts of kRaw are read, never the labels. An unknown text gives no layout, and
    // the manager's callers replace that with the fallback.
    return enumtext::fromText(kRaw, text);
}

std::string_view label(DesktopWidgetLayout layout)
{
    return enumtext::toText(kLabels, layout, "Grid (Auto)");
}

int fixedColumns(DesktopWidgetLayout layout)
{
    if (layout == DesktopWidgetLayout::grid || layout == DesktopWidgetLayout::compact)
        return 0;
    // This relies on col1 … col8 following each other in the enum. For example, col3 is 4 and col1
    // is 2, so col3 gives 4 − 2 + 1 = 3 columns.
    return static_cast<int>(layout) - static_cast<int>(DesktopWidgetLayout::col1) + 1;
}

} // namespace quillpane
