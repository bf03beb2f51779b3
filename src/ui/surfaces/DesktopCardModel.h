#pragma once

// What a desktop panel shows for its card, without widgets: the header row and how the items
// are laid out. The desktop keeps its own tile kinds and column rule, apart from the tile's.

#include "model/CardState.h"
#include "ui/main/CardContentPlan.h"
#include "ui/style/CardColors.h"
#include "ui/surfaces/DesktopWidgetLayout.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillpane {

inline constexpr const char *kDesktopWaitingText = "Waiting for data\u2026";

// Kinds laid out as grid cells on the desktop: text, number, status, gauge, link, metricDelta.
bool isDesktopTileKind(CardValueType type);
// col1 and compact: one column; colN: N; grid: the result's own count.
GridRules desktopGridRules(DesktopWidgetLayout layout);
ContentPlan planDesktopContent(const CardState &state, DesktopWidgetLayout layout);

struct DesktopHeader
{
    std::string sourceSymbol;
    SystemColor sourceColor = SystemColor::blue;
    std::string name;
    bool stale = false;
    // The age counts from the last success, else the last update; none: no age.
    std::optional<std::chrono::system_clock::time_point> ageSince;
    bool refreshButton = false; // pull cards only
    bool refreshEnabled = false; // not while loading

    bool operator==(const DesktopHeader &) const = default;
};

DesktopHeader desktopHeader(const CardState &state);

} // namespace quillpane
