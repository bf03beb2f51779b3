#pragma once

// What the figure views show of their item: gauge, checklist, metric delta and timer. Pure
// functions of the item (and, for the timer, of the time); the widgets only paint them.

#include "model/CardData.h"
#include "ui/items/CompactCardItemView.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/style/CardColors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The header row most item views open with: a symbol or an emoji, then the title.
struct ItemHeader
{
    ItemLead lead;
    std::string title;

    bool operator==(const ItemHeader &) const = default;
};

// The item's icon, else its emoji, else `defaultSymbol` (empty: no lead). A symbol takes the
// first colour of iconColor, then color when `withItemColor`, then `fallback`.
ItemHeader itemHeader(const CardData &card, const AdaptiveColor &fallback, bool withItemColor,
                      const std::string &defaultSymbol = {});

// printf("%lld") without any locale.
std::string integerText(std::int64_t n);

// `color` with both of its values at `alpha` of their opacity.
AdaptiveColor faded(const AdaptiveColor &color, double alpha);

struct GaugeItemModel
{
    std::optional<ItemHeader> header; // only with a title
    double fraction = 0; // not clamped
    RingTrim arc; // the value's stretch of the ring
    AdaptiveColor levelColor;
    AdaptiveColor arcColor;
    std::string valueText;
    std::optional<std::string> ofLine; // "of 128GB"
    std::optional<std::string> subtitle;

    bool operator==(const GaugeItemModel &) const = default;
};

GaugeItemModel gaugeItemModel(const CardData &card);
// Red from 0.9 on, orange from 0.7, else blue.
AdaptiveColor gaugeLevelColor(double fraction);

struct ChecklistItemModel
{
    struct Row
    {
        std::string text;
        bool completed = false;
        bool operator==(const Row &) const = default;
    };

    ItemHeader header;
    std::size_t taskCount = 0;
    std::size_t completedCount = 0;
    double progress = 0; // 0...1
    bool allDone = false;
    std::optional<std::string> badge; // "2/5", with at least one task
    std::vector<Row> rows; // the first ten
    std::optional<std::string> overflow; // "+5 more"
    std::optional<std::string> subtitle;

    static constexpr std::size_t kShownRows = 10;
    bool operator==(const ChecklistItemModel &) const = default;
};

ChecklistItemModel checklistItemModel(const CardData &card);

struct MetricDeltaItemModel
{
    std::optional<ItemHeader> header; // only with a title
    std::optional<std::string> period;
    std::string valueText;
    std::optional<std::string> suffix; // only without a format
    std::string deltaSymbol; // "arrow.up", "arrow.down" or "minus"
    std::string deltaText; // "+250", "$-5.00"
    AdaptiveColor deltaColor;
    std::optional<std::string> percentText; // "+25.0%"
    std::vector<double> sparkline; // two values or more, else empty
    std::optional<std::string> subtitle;

    bool operator==(const MetricDeltaItemModel &) const = default;
};

// `locale`: the ICU locale id of the amounts and plain decimals.
MetricDeltaItemModel metricDeltaItemModel(const CardData &card, const std::string &locale);

// A sparkline's points in a w by h frame: the highest value 10 % below the top, the lowest
// 10 % above the bottom, a flat series along the middle.
std::vector<std::pair<double, double>> sparklinePoints(const std::vector<double> &values, double w, double h);

// The clock of a timer item at a time (seconds since 1970), with the start the view recorded
// at its first show, if any.
struct TimerItemModel
{
    std::optional<ItemHeader> header; // only with a title
    std::optional<std::string> modeBadge; // "Elapsed"; none for a countdown
    std::int64_t seconds = 0;
    std::string clockText;
    bool complete = false;
    AdaptiveColor clockColor;
    std::optional<std::string> subtitle;

    bool operator==(const TimerItemModel &) const = default;
};

// Whether the item's clock runs from the view's first show (a relative countdown or elapsed
// timer); absolute targets and durations need no start.
bool timerNeedsStart(const CardData &card);
TimerItemModel timerItemModel(const CardData &card, double now, std::optional<double> startTime);
// The seconds shown; out-of-range values (a target of 1e300) saturate, never overflow.
std::int64_t timerSeconds(const CardData &card, double now, std::optional<double> startTime);
// The clock text of `seconds` in `format` ("auto", "days", "hh:mm:ss", "mm:ss", "compact";
// anything else is "auto"); the sign is never shown.
std::string formattedTimerText(std::int64_t seconds, const std::string &format);

} // namespace quillpane
