#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quillpane {

// The edge or corner of the main screen a desktop panel can be moved to.
enum class PanelAlignment { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

inline constexpr std::array kPanelAlignments {
    PanelAlignment::top,        PanelAlignment::bottom,      PanelAlignment::left,
    PanelAlignment::right,      PanelAlignment::topLeft,     PanelAlignment::topRight,
    PanelAlignment::bottomLeft, PanelAlignment::bottomRight,
};

std::string_view rawValue(PanelAlignment alignment);
std::optional<PanelAlignment> panelAlignmentFromRawValue(std::string_view text);
// "Top" … "Bottom Right".
std::string_view label(PanelAlignment alignment);

} // namespace quillpane
