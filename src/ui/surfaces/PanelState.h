#pragma once

// The stored form of the open desktop panels: one record per panel under the user-defaults key
// "desktopWidgetPanelStates", a JSON array.

#include "model/JsonFwd.h"
#include "model/Uuid.h"
#include "ui/surfaces/DesktopWidgetLayout.h"
#include "ui/surfaces/DesktopWidgetSize.h"
#include "ui/surfaces/PanelRect.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

inline constexpr const char *kPanelStatesKey = "desktopWidgetPanelStates";

struct PanelState
{
    Uuid cardId;
    double x = 0; // left edge
    double topY = 0; // top edge: a panel whose height changes keeps its top in place
    std::string size; // raw DesktopWidgetSize, any text read back
    std::optional<double> height; // only where it differs from the size's default by more than 1 pt
    std::optional<double> width;
    std::optional<std::string> layout; // raw DesktopWidgetLayout, any text read back

    // The record of an open panel with this frame, size and layout.
    static PanelState of(const Uuid &cardId, const PanelRect &frame, DesktopWidgetSize size,
                         DesktopWidgetLayout layout);

    bool operator==(const PanelState &) const = default;
};

// The stored list; empty when the value is absent, not an array, or any element is malformed.
std::vector<PanelState> readPanelStates(const std::optional<Json> &stored);
Json panelStatesJson(const std::vector<PanelState> &states);

} // namespace quillpane
