/*
 * Turns a card's state into what a desktop panel shows, without any widgets. It decides which
 * value kinds become grid cells and how many columns the panel's layout asks for, and it builds a
 * content plan from those two rules. It also works out the header row's source symbol and colour,
 * name, staleness, age and refresh state. DesktopCardView feeds both results to its widgets.
 */
#include "ui/surfaces/DesktopCardModel.h"

#include "model/records/CardSource.h"

namespace quillpane {

bool isDesktopTileKind(CardValueType type)
{
    switch (type) {
    case CardValueType::text:
    case CardValueType::number:
    case CardValueType::status:
    case CardValueType::gauge:
    case CardValueType::link:
    case CardValueType::metricDelta:
        return true;
    default:
        return false;
    }
}

GridRules desktopGridRules(DesktopWidgetLayout layout)
{
    GridRules rules;
    rules.isGridKind = &isDesktopTileKind;
    // Compact always gets one column. Grid leaves `columns` as GridRules sets it, so the result
    // keeps its own count. Every other layout takes its fixed count from fixedColumns.
    if (layout == DesktopWidgetLayout::compact)
        rules.columns = 1;
    else if (layout != DesktopWidgetLayout::grid)
        rules.columns = fixedColumns(layout);
    return rules;
}

ContentPlan planDesktopContent(const CardState &state, DesktopWidgetLayout layout)
{
    // An actions list that is present but empty counts as no bar; DesktopCardView shows or hides
    // the bar by the same test.
    const bool actionsBar = state.actions && !state.actions->empty();
    return planContent(state.result, false, actionsBar, desktopGridRules(layout));
}

DesktopHeader desktopHeader(const CardState &state)
{
    DesktopHeader header;
    const CardSource &source = state.config.source;
    // A push source gets the orange down-arrow and a file pull the green magnifier; any other pull
    // falls through to the blue circular arrows.
    if (source.isPush()) {
        header.sourceSymbol = "arrow.down.to.line";
        header.sourceColor = SystemColor::orange;
    } else if (source.isPull(PullMode::file)) {
        header.sourceSymbol = "doc.text.magnifyingglass";
        header.sourceColor = SystemColor::green;
    } else {
        header.sourceSymbol = "arrow.triangle.2.circlepath";
        header.sourceColor = SystemColor::blue;
    }
    header.name = state.config.name;
    header.stale = state.isStale;
    // If no success has been recorded, the age counts from lastUpdated; if neither is set,
    // ageSince stays empty and tick hides the age label.
    header.ageSince = state.lastSuccessfulUpdate ? state.lastSuccessfulUpdate : state.lastUpdated;
    header.refreshButton = !source.isPush();
    // A push card gets false for both fields. A pull card that is loading keeps its button but has
    // it disabled.
    header.refreshEnabled = header.refreshButton && !state.isLoading;
    return header;
}

} // namespace quillpane
