#pragma once

#include "ui/surfaces/PanelRect.h"

#include <array>
#include <optional>
#include <string_view>

namespace quillpane {

// The three sizes of a desktop panel. A panel may be dragged from its size's default up to
// three times it in each dimension.
enum class DesktopWidgetSize { small, medium, large };

inline constexpr std::array kDesktopWidgetSizes { DesktopWidgetSize::small, DesktopWidgetSize::medium,
                                                  DesktopWidgetSize::large };
// Where a size is needed and none is known.
inline constexpr DesktopWidgetSize kFallbackDesktopWidgetSize = DesktopWidgetSize::medium;

std::string_view rawValue(DesktopWidgetSize size);
// Exact, case included: "Medium" is no size.
std::optional<DesktopWidgetSize> desktopWidgetSizeFromRawValue(std::string_view text);
// The Size menu's text: "Small", "Medium", "Large".
std::string_view label(DesktopWidgetSize size);

PanelSize defaultSize(DesktopWidgetSize size);
inline PanelSize minimumSize(DesktopWidgetSize size)
{
    return defaultSize(size);
}
PanelSize maximumSize(DesktopWidgetSize size);

} // namespace quillpane
