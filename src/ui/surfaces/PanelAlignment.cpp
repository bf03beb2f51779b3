/*
 * Maps each panel alignment to its raw stored name and to its display label, and parses a raw name
 * back, through two fixed tables handed to the enumtext helpers.
 */
#include "ui/surfaces/PanelAlignment.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {

// These are the names panelAlignmentFromRawValue parses back, so each must stay distinct from the
// others.
constexpr enumtext::Table<PanelAlignment, 8> kRaw { {
    { PanelAlignment::top, "top" },
    { PanelAlignment::bottom, "bottom" },
    { PanelAlignment::left, "left" },
    { PanelAlignment::right, "right" },
    { PanelAlignment::topLeft, "topLeft" },
    { PanelAlignment::topRight, "topRight" },
    { PanelAlignment::bottomLeft, "bottomLeft" },
    { PanelAlignment::bottomRight, "bottomRight" },
} };

constexpr enumtext::Table<PanelAlignment, 8> kLabels { {
    { PanelAlignment::top, "Top" },
    { PanelAlignment::bottom, "Bottom" },
    { PanelAlignment::left, "Left" },
    { PanelAlignment::right, "Right" },
    { PanelAlignment::topLeft, "Top Left" },
    { PanelAlignment::topRight, "Top Right" },
    { PanelAlignment::bottomLeft, "Bottom Left" },
    { PanelAlignment::bottomRight, "Bottom Right" },
} };

} // namespace

std::string_view rawValue(PanelAlignment alignment)
{
    // "top" is passed to toText as the fallback text, matching the first entry of the table.
    return enumtext::toText(kRaw, alignment, "top");
}

std::optional<PanelAlignment> panelAlignmentFromRawValue(std::string_view text)
{
    // Only kRaw is searched, so a display label such as "Top Left" is not parsed here.
    return enumtext::fromText(kRaw, text);
}

std::string_view label(PanelAlignment alignment)
{
    return enumtext::toText(kLabels, alignment, "Top");
}

} // namespace quillpane
