/*
 * Turns a CardData into plain view models for the gauge, checklist, metric-delta and timer views,
 * plus helpers for integer and clock text that do not depend on the locale. Each builder reads the
 * item's value with getIf, so a value of another kind falls back to defaults instead of failing.
 * Headers come from itemHeader, which picks the lead's tint from iconColor, then color, then a
 * fallback. The timer path runs timerTerms to read mode, format and whether the target is
 * absolute, then timerSeconds to get the count, then formattedTimerText, and finally
 * timerItemModel to choose colours.
 */
#include "ui/items/FigureItemModels.h"

#include "model/Numeric.h"
#include "model/Text.h"
#include "ui/items/MetricFormat.h"
#include "ui/items/MoreLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillpane {

namespace {

std::string decimal(std::uint64_t n)
{
    char buffer[24];
    // to_chars writes no locale separators; 24 bytes hold the 20 digits of the largest 64-bit
    // value.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return std::string(buffer, end);
}

// printf("%02d").
std::string twoDigits(std::uint64_t n)
{
    std::string s = decimal(n);
    // Only one-digit numbers are padded: 7 gives "07", while 123 stays "123".
    return s.size() < 2 ? "0" + s : s;
}

AdaptiveColor named(SystemColor color)
{
    return systemColor(color);
}

} // namespace

std::string integerText(std::int64_t n)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return std::string(buffer, end);
}

ItemHeader itemHeader(const CardData &card, const AdaptiveColor &fallback, bool withItemColor,
                      const std::string &defaultSymbol)
{
    std::optional<AdaptiveColor> tint = colorFromString(card.iconColor);
    if (!tint && withItemColor)
        tint = colorFromString(card.color);
    return { itemLead(card, tint.value_or(fallback), defaultSymbol), card.title };
}

AdaptiveColor faded(const AdaptiveColor &color, double alpha)
{
    return { withAlpha(color.light, alpha), withAlpha(color.dark, alpha) };
}

// --- Gauge

AdaptiveColor gaugeLevelColor(double fraction)
{
    // The fraction is not clamped, so 1.5 is red and a negative value is blue.
    if (fraction >= 0.9)
        return named(SystemColor::red);
    if (fraction >= 0.7)
        return named(SystemColor::orange);
    return named(SystemColor::blue);
}

GaugeItemModel gaugeItemModel(const CardData &card)
{
    const GaugeData *gauge = card.value.getIf<CardValueType::gauge>();
    // A value that is not a gauge still builds a model from a default GaugeData.
    const GaugeData data = gauge ? *gauge : GaugeData {};
    GaugeItemModel model;
    model.fraction = CompactGaugeView::fraction(data).value_or(0);
    model.arc = CompactGaugeView::valueTrim(data);
    model.levelColor = gaugeLevelColor(model.fraction);
    // card.color overrides only the arc; levelColor stays the header's fallback tint.
    model.arcColor = colorFromString(card.color).value_or(model.levelColor);
    model.valueText = CompactGaugeView::valueText(data);
    // A "%" unit or a missing unit gets no "of" line; with the unit "GB" and no max, the line
    // reads "of 100GB".
    if (gauge && data.unit && *data.unit != "%") {
        // A maximum past the 64-bit range shows its saturated value rather than fail.
        const std::int64_t max = numeric::saturatingInt64(data.max.value_or(100));
        model.ofLine = "of " + integerText(max) + *data.unit;
    }
    if (!card.title.empty())
        model.header = itemHeader(card, model.levelColor, true);
    model.subtitle = card.subtitle;
    return model;
}

// --- Checklist

ChecklistItemModel checklistItemModel(const CardData &card)
{
    ChecklistItemModel model;
    model.header = itemHeader(card, named(SystemColor::blue), true);
    model.subtitle = card.subtitle;
    const auto *tasks = card.value.getIf<CardValueType::checklist>();
    // With no tasks the model keeps only the header and subtitle, with zero counts and no badge;
    // this also keeps the division below off zero.
    if (!tasks || tasks->empty())
        return model;
    model.taskCount = tasks->size();
    model.completedCount = std::size_t(std::count_if(
        tasks->begin(), tasks->end(), [](const ChecklistItem &task) { return task.completed; }));
    model.progress = double(model.completedCount) / double(model.taskCount);
    model.allDone = model.completedCount == model.taskCount;
    model.badge =
        integerText(std::int64_t(model.completedCount)) + "/" + integerText(std::int64_t(model.taskCount));
    // Example: 13 tasks give 10 rows, and overflow is moreText(3).
    for (std::size_t i = 0; i < std::min(tasks->size(), ChecklistItemModel::kShownRows); ++i)
        model.rows.push_back({ (*tasks)[i].text, (*tasks)[i].completed });
    if (tasks->size() > ChecklistItemModel::kShownRows)
        model.overflow = moreText(std::int64_t(tasks->size() - ChecklistItemModel::kShownRows));
    return model;
}

// --- Metric delta

MetricDeltaItemModel metricDeltaItemModel(const CardData &card, const std::string &locale)
{
    const MetricDeltaData *metric = card.value.getIf<CardValueType::metricDelta>();
    const MetricDeltaData data = metric ? *metric : MetricDeltaData {};
    MetricDeltaItemModel model;
    if (!card.title.empty()) {
        // The item's color is not used for this header, and the period is shown only with a title.
        model.header = itemHeader(card, named(SystemColor::secondary), false);
        model.period = data.period;
    }
    model.valueText = formatMetricValue(data.current, data.format, locale);
    if (!data.format)
        model.suffix = data.suffix;

    std::optional<double> delta = data.delta;
    // Example: current 1250 and previous 1000 with no delta give 250, arrow.up, and a "+" before
    // the formatted 250.
    if (!delta && data.previous)
        delta = data.current - *data.previous;
    if (!delta || *delta == 0)
        model.deltaSymbol = "minus";
    else if (*delta > 0)
        model.deltaSymbol = "arrow.up";
    else if (*delta < 0)
        model.deltaSymbol = "arrow.down";
    else
        model.deltaSymbol = "minus"; // not a number
    // A zero or missing delta counts as rising; invertColors swaps the colours, so a drop is shown
    // in green.
    const bool rising = !delta || *delta >= 0;
    const bool invert = data.invertColors.value_or(false);
    model.deltaColor = named(rising != invert ? SystemColor::green : SystemColor::red);
    // Adding 0.0 turns a negative zero positive, so it reads "+0" and not "+-0".
    const double amount = delta.value_or(0) + 0.0;
    // No "+" is added to a negative amount; any minus sign comes from formatMetricValue.
    model.deltaText = (rising ? "+" : "") + formatMetricValue(amount, data.format, locale);

    if (data.showPercent.value_or(true)) {
        std::optional<double> percent = data.deltaPercent;
        // A previous value of zero gives no percent; dividing by its absolute value keeps the
        // direction, so previous -100 and current -50 give "+50.0%".
        if (!percent && data.previous && *data.previous != 0)
            percent = (data.current - *data.previous) / std::fabs(*data.previous) * 100;
        if (percent) {
            const double p = *percent + 0.0;
            model.percentText = (p >= 0 ? "+" : "") + text::fixedDouble(p, 1) + "%";
        }
    }
    // A series of fewer than two points leaves the sparkline empty.
    if (data.sparkline && data.sparkline->size() >= 2)
        model.sparkline = *data.sparkline;
    model.subtitle = card.subtitle;
    return model;
}

std::vector<std::pair<double, double>> sparklinePoints(const std::vector<double> &values, double w, double h)
{
    std::vector<std::pair<double, double>> points;
    if (values.size() < 2)
        return points;
    const std::vector<double> norm = normalizedData(values);
    // Example: 5 values over w 100 give x at 0, 25, ..., 100; a normalized 1 lands at y 0.1h and a
    // 0 at 0.9h.
    const double step = w / double(values.size() - 1);
    for (std::size_t i = 0; i < norm.size(); ++i)
        points.emplace_back(step * double(i), h - 0.8 * h * norm[i] - 0.1 * h);
    return points;
}

// --- Timer

namespace {

struct TimerTerms
{
    // Null when the value is not a timer; the mode and format then default to "countdown" and
    // "auto".
    const TimerData *data = nullptr;
    std::string mode;
    std::string format;
    bool absolute = false;
};

TimerTerms timerTerms(const CardData &card)
{
    TimerTerms terms;
    terms.data = card.value.getIf<CardValueType::timer>();
    terms.mode = terms.data ? terms.data->mode.value_or("countdown") : "countdown";
    terms.format = terms.data ? terms.data->format.value_or("auto") : "auto";
    // A target above 1e9 is read as a moment in seconds since 1970; a smaller one is a length in
    // seconds.
    terms.absolute = terms.data && terms.data->target > 1e9;
    return terms;
}

} // namespace

bool timerNeedsStart(const CardData &card)
{
    const TimerTerms terms = timerTerms(card);
    return !terms.absolute && terms.mode != "duration";
}

std::int64_t timerSeconds(const CardData &card, double now, std::optional<double> startTime)
{
    const TimerTerms terms = timerTerms(card);
    const double target = terms.data ? terms.data->target : 0;
    const bool elapsed = terms.mode == "elapsed";
    const auto notBelowZero = [](double seconds) {
        return std::max<std::int64_t>(0, numeric::saturatingInt64(seconds));
    };
    // A duration shows its target whatever the time.
    if (terms.mode == "duration")
        return numeric::saturatingInt64(target);
    // Against an absolute target, elapsed counts up from it, and a countdown stops at 0.
    if (terms.absolute)
        return elapsed ? numeric::saturatingInt64(now - target) : notBelowZero(target - now);
    // Before the view records a start, a relative timer shows its whole target.
    if (!startTime)
        return numeric::saturatingInt64(target);
    // Example: target 300, start 1000 and now 1060 give a countdown of 240 or an elapsed count of
    // 60; elapsed ignores the target.
    return elapsed ? numeric::saturatingInt64(now - *startTime) : notBelowZero(target - (now - *startTime));
}

std::string formattedTimerText(std::int64_t seconds, const std::string &format)
{
    // The magnitude in unsigned arithmetic: the most negative value has none of its own width.
    const std::uint64_t n = seconds < 0 ? std::uint64_t(0) - std::uint64_t(seconds) : std::uint64_t(seconds);
    // Example: n 90061 gives days 1, dayHours 1, totalHours 25, minutes 1, totalMinutes 1501 and s
    // 1.
    const std::uint64_t days = n / 86400, dayHours = (n % 86400) / 3600, totalHours = n / 3600;
    const std::uint64_t minutes = (n % 3600) / 60, totalMinutes = n / 60, s = n % 60;
    const auto clock = [](std::uint64_t h, std::uint64_t m, std::uint64_t sec) {
        return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(sec);
    };
    if (format == "days")
        return n < 86400 ? clock(dayHours, minutes, s) : decimal(days) + "d " + clock(dayHours, minutes, s);
    if (format == "hh:mm:ss")
        return clock(totalHours, minutes, s);
    if (format == "mm:ss")
        return twoDigits(std::min<std::uint64_t>(totalMinutes, 99)) + ":" + twoDigits(s);
    if (format == "compact") {
        // 90061 gives "1d 1h", 3600 gives "1h", and 59 gives "0m 59s".
        if (n >= 86400)
            return decimal(days) + (dayHours == 0 ? "d" : "d " + decimal(dayHours) + "h");
        if (n >= 3600)
            return decimal(totalHours) + (minutes == 0 ? "h" : "h " + decimal(minutes) + "m");
        return decimal(minutes) + (s == 0 ? "m" : "m " + decimal(s) + "s");
    }
    // In auto, 61 gives "1:01", 3661 gives "1:01:01", and 90061 gives "1d 01:01:01".
    if (n < 3600)
        return decimal(minutes) + ":" + twoDigits(s);
    if (n < 86400)
        return decimal(totalHours) + ":" + twoDigits(minutes) + ":" + twoDigits(s);
    return decimal(days) + "d " + clock(dayHours, minutes, s);
}

TimerItemModel timerItemModel(const CardData &card, double now, std::optional<double> startTime)
{
    const TimerTerms terms = timerTerms(card);
    TimerItemModel model;
    model.seconds = timerSeconds(card, now, startTime);
    model.clockText = formattedTimerText(model.seconds, terms.format);
    const bool countdown = terms.mode == "countdown";
    model.complete = countdown && model.seconds < 1;
    // A finished countdown is green even over a card colour; the card colour beats the red (9 s
    // and under) and orange (59 s and under) warnings.
    if (model.complete)
        model.clockColor = named(SystemColor::green);
    else if (const auto color = colorFromString(card.color))
        model.clockColor = *color;
    else if (countdown && model.seconds <= 9)
        model.clockColor = named(SystemColor::red);
    else if (countdown && model.seconds <= 59)
        model.clockColor = named(SystemColor::orange);
    else
        model.clockColor = named(SystemColor::blue);
    if (!card.title.empty()) {
        model.header = itemHeader(card, named(SystemColor::blue), true, "timer");
        // Shown only with a title, so a titleless elapsed timer has no badge.
        if (!countdown)
            model.modeBadge = text::capitalized(terms.mode);
    }
    model.subtitle = card.subtitle;
    return model;
}

} // namespace quillpane
