/*
 * Maps each of the three panel sizes to its stored text and its menu label, and stored text back
 * to a size. It gives each size's default pixel dimensions, which serve as its minimum and as the
 * base of its maximum.
 */
#include "ui/surfaces/DesktopWidgetSize.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {

constexpr enumtext::Table<DesktopWidgetSize, 3> kRaw { {
    { DesktopWidgetSize::small, "small" },
    { DesktopWidgetSize::medium, "medium" },
    { DesktopWidgetSize::large, "large" },
} };

constexpr enumtext::Table<DesktopWidgetSize, 3> kLabels { {
    { DesktopWidgetSize::small, "Small" },
    { DesktopWidgetSize::medium, "Medium" },
    { DesktopWidgetSize::large, "Large" },
} };

} // namespace

std::string_view rawValue(DesktopWidgetSize size)
{
    return enumtext::toText(kRaw, size, "medium");
}

std::optional<DesktopWidgetSize> desktopWidgetSizeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kRaw, text);
}

std::string_view label(DesktopWidgetSize size)
{
    return enumtext::toText(kLabels, size, "Medium");
}

PanelSize defaultSize(DesktopWidgetSize size)
{
    switch (size) {
    case DesktopWidgetSize::small:
        return { 200, 150 };
    case DesktopWidgetSize::large:
        return { 400, 350 };
    case DesktopWidgetSize::medium:
        break;
    }
    // Medium ends here at 300 × 200, and so does any value outside the three cases.
    return { 300, 200 };
}

PanelSize maximumSize(DesktopWidgetSize size)
{
    const PanelSize base = defaultSize(size);
    // The maximum is three times the default on each side. Small allows up to 600 × 450, medium up
    // to 900 × 600 and large up to 1200 × 1050.
    return { 3 * base.width, 3 * base.height };
}

} // namespace quillpane
