// What the figure and list item views show of their items: tables of cases over the pure
// view models and the metric delta's number texts.

#include "ui/items/FigureItemModels.h"
#include "ui/items/ListItemModels.h"
#include "ui/items/MetricFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace quillpane;

namespace {

// Builds a test card from a title and a value. An empty title still yields the id "item", so the
// untitled cases below (which check that headers vanish) keep a non-empty id. The value goes in
// through setValue, not by assigning a field.
CardData item(const std::string &title, CardValue value)
{
    CardData card;
    card.id = title.empty() ? "item" : title;
    card.title = title;
    card.setValue(std::move(value));
    return card;
}

// Expected colours, built once at namespace scope from systemColor. Every case table below
// compares the models' AdaptiveColor fields against these with ==.
const AdaptiveColor kRed = systemColor(SystemColor::red);
const AdaptiveColor kOrange = systemColor(SystemColor::orange);
const AdaptiveColor kGreen = systemColor(SystemColor::green);
const AdaptiveColor kBlue = systemColor(SystemColor::blue);
const AdaptiveColor kGray = systemColor(SystemColor::gray);
const AdaptiveColor kPurple = systemColor(SystemColor::purple);
const AdaptiveColor kPrimary = systemColor(SystemColor::primary);
const AdaptiveColor kSecondary = systemColor(SystemColor::secondary);
const AdaptiveColor kTertiary = systemColor(SystemColor::tertiary);

// The braces fill GaugeData positionally, so the argument order value, max, min, unit must match
// its field order. Each optional left out stays empty for the model to default.
GaugeData gauge(double value, std::optional<double> max = {}, std::optional<double> min = {},
                std::optional<std::string> unit = {})
{
    // Unit moves in; the other fields are plain copies.
    return GaugeData { value, max, min, std::move(unit) };
}

} // namespace

// --- Gauge

TEST(GaugeItemModel, TextLevelAndOfLine)
{
    // Used for a maximum of negative infinity, to check that the "of" line saturates instead of
    // converting an infinite double.
    const double inf = std::numeric_limits<double>::infinity();
    // One row per gauge. text is the expected valueText, fraction the filled share, level the
    // expected colour for both the level and the arc, ofLine the optional second line, and arc
    // whether arcFor yields something to draw. Worked rows: with no maximum, 50 reads as 50% of
    // the track (0.5). 72 of 128 gives 0.5625. With min 20 and max 40, 30 gives (30-20)/(40-20) =
    // 0.5, so its text is "50%". A unit of "%" shows the raw value with no second line.
    const struct
    {
        GaugeData data;
        const char *text;
        double fraction;
        AdaptiveColor level;
        std::optional<std::string> ofLine;
        bool arc;
    } cases[] = {
        { gauge(50), "50%", 0.5, kBlue, {}, true },
        { gauge(0.75, 1), "75%", 0.75, kOrange, {}, true },
        { gauge(0.9, 1), "90%", 0.9, kRed, {}, true }, // exactly 0.9 is red
        { gauge(0.7, 1), "70%", 0.7, kOrange, {}, true }, // exactly 0.7 orange
        { gauge(72, 128, {}, "GB"), "72GB", 0.5625, kBlue, "of 128GB", true },
        { gauge(42, 200, {}, "%"), "42%", 0.21, kBlue, {}, true }, // the raw value, no second line
        { gauge(30, 40, 20), "50%", 0.5, kBlue, {}, true },
        { gauge(30, 40, 20, "GB"), "30GB", 0.5, kBlue, "of 40GB", true }, // the maximum, not the span
        { gauge(5, 10, 10), "0%", 0, kBlue, {}, false }, // min equal to max
        { gauge(5, 10, 20), "0%", 0, kBlue, {}, false }, // min above max
        { gauge(150), "150%", 1.5, kRed, {}, true }, // past the track
        { gauge(-10), "-10%", -0.1, kBlue, {}, false }, // below the minimum
        // A maximum beyond the 64-bit range shows the saturated value.
        { gauge(1, 1e300, {}, "B"), "1B", 1e-300, kBlue, "of 9223372036854775807B", false },
        { gauge(1, -inf, {}, "B"), "1B", 0, kBlue, "of -9223372036854775808B", false },
        { gauge(1, 99.9, {}, "x"), "1x", 1 / 99.9, kBlue, "of 99x", true }, // truncated toward zero
    };
    // SCOPED_TRACE labels failures with the expected text. "50%" and "0%" each appear on two rows,
    // so the other fields are needed to tell those cases apart.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Every case is wrapped as a gauge value on a card titled "Disk". The title matters to the
        // header test further down.
        const GaugeItemModel m = gaugeItemModel(item("Disk", CardValue::gauge(c.data)));
        EXPECT_EQ(m.valueText, c.text);
        // A tolerance rather than exact equality, because fractions such as 1/99.9 and 0.5625 come
        // out of a division.
        EXPECT_NEAR(m.fraction, c.fraction, 1e-12);
        EXPECT_EQ(m.levelColor, c.level);
        // With no card colour set, the arc takes the same colour as the level thresholds. Per the
        // table, 0.7 and up is orange and 0.9 and up is red.
        EXPECT_EQ(m.arcColor, c.level);
        EXPECT_EQ(m.ofLine, c.ofLine);
        // arcFor returns an optional. It is empty for a zero fraction, for a negative one, for an
        // empty span (min equal to or above max) and for the 1e-300 share of a huge maximum. It is
        // present past the track (1.5).
        EXPECT_EQ(CompactGaugeView::arcFor(m.arc).has_value(), c.arc);
    }
    // Past the track the arc runs on to the bottom of the ring, never beyond it.
    EXPECT_DOUBLE_EQ(gaugeItemModel(item("Disk", CardValue::gauge(gauge(150)))).arc.to, 1.0);
    // Below the cap, arc.to follows the fraction exactly: 50 of the default track ends at 0.5.
    EXPECT_DOUBLE_EQ(gaugeItemModel(item("Disk", CardValue::gauge(gauge(50)))).arc.to, 0.5);
}

// Colour precedence for a gauge. By default the header icon is tinted with the level colour.
// card.color replaces both the arc and the header tint. iconColor then replaces only the header
// tint.
TEST(GaugeItemModel, ColoursHeaderAndOtherKinds)
{
    // 95 on the default track is 0.95, above the 0.9 threshold, so the level colour here is red.
    CardData card = item("CPU", CardValue::gauge(gauge(95)));
    card.icon = "cpu";
    // The header is optional in this model; it needs a title, as checked at the end of this block.
    GaugeItemModel m = gaugeItemModel(card);
    ASSERT_TRUE(m.header);
    EXPECT_EQ(m.header->lead.tint, kRed); // the level colour
    card.color = "purple";
    m = gaugeItemModel(card);
    EXPECT_EQ(m.arcColor, kPurple);
    EXPECT_EQ(m.header->lead.tint, kPurple);
    card.iconColor = "green";
    m = gaugeItemModel(card);
    EXPECT_EQ(m.arcColor, kPurple); // only the icon reads iconColor
    EXPECT_EQ(m.header->lead.tint, kGreen);
    card.title.clear();
    EXPECT_FALSE(gaugeItemModel(card).header); // the icon goes with the title

    // A card of another kind still produces a usable empty gauge: text "0%", no second line and no
    // arc.
    const GaugeItemModel other = gaugeItemModel(item("Text", CardValue::text("x")));
    EXPECT_EQ(other.valueText, "0%");
    EXPECT_FALSE(other.ofLine);
    EXPECT_FALSE(CompactGaugeView::arcFor(other.arc));
}

// --- Checklist

TEST(ChecklistItemModel, BadgeRowsDividersAndOverflow)
{
    // Makes count tasks named from 1 and marks as done those whose index is at least doneFrom. For
    // example, (5, 3) marks tasks 4 and 5 as done, giving "2/5". Setting doneFrom to count marks
    // none as done.
    const auto tasks = [](int count, int doneFrom) {
        std::vector<ChecklistItem> list;
        for (int i = 0; i < count; ++i)
            list.push_back({ "Task " + std::to_string(i + 1), i >= doneFrom });
        return list;
    };
    // Each row gives the list size and done start, followed by the expected badge, shown row
    // count, overflow text, progress share and all-done flag.
    const struct
    {
        int count, doneFrom;
        std::optional<std::string> badge;
        std::size_t rows;
        std::optional<std::string> overflow;
        double progress;
        bool allDone;
    } cases[] = {
        { 0, 0, {}, 0, {}, 0, false },
        { 1, 0, "1/1", 1, {}, 1, true },
        { 5, 3, "2/5", 5, {}, 0.4, false },
        { 10, 10, "0/10", 10, {}, 0, false },
        { 15, 14, "1/15", 10, "+5 more", 1.0 / 15, false },
    };
    // Cases read by their rows: an empty list has no badge, zero progress and allDone false, so
    // empty is never "all done". Fifteen tasks show only 10 rows plus "+5 more", while progress
    // still counts all 15 (1/15).
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        const ChecklistItemModel m =
            checklistItemModel(item("Todo", CardValue::checklist(tasks(c.count, c.doneFrom))));
        EXPECT_EQ(m.badge, c.badge);
        EXPECT_EQ(m.rows.size(), c.rows);
        EXPECT_EQ(m.overflow, c.overflow);
        // Progress is done divided by total, so 2 of 5 is 0.4. The zero-task row expects 0, not a
        // division by zero.
        EXPECT_DOUBLE_EQ(m.progress, c.progress);
        EXPECT_EQ(m.allDone, c.allDone);
    }
    // Another kind: no badge and no rows, the empty state.
    const ChecklistItemModel other = checklistItemModel(item("Todo", CardValue::number(3)));
    EXPECT_FALSE(other.badge);
    EXPECT_TRUE(other.rows.empty());

    // Header lead choice: when both an icon and an emoji are set, the icon is used. An iconColor
    // that is not a colour name falls back to blue, not to an unset tint.
    CardData card = item("Todo", CardValue::checklist(tasks(1, 0)));
    card.icon = "list";
    card.emoji = "✅";
    card.iconColor = "not a colour";
    const ChecklistItemModel m = checklistItemModel(card);
    EXPECT_EQ(m.header.lead.kind, ItemLead::Kind::symbol); // the icon wins over the emoji
    EXPECT_EQ(m.header.lead.tint, kBlue);
}

// --- Metric delta

namespace {

// Sets only the current value, previous value, stated delta and format. invertColors,
// deltaPercent, showPercent, suffix and sparkline keep their defaults, and the tests set them
// afterwards where needed.
MetricDeltaData metric(double current, std::optional<double> previous = {}, std::optional<double> delta = {},
                       std::optional<std::string> format = {})
{
    MetricDeltaData data;
    data.current = current;
    data.previous = previous;
    data.delta = delta;
    data.format = std::move(format);
    return data;
}

} // namespace

// Cases pass "en_US" explicitly to formatMetricValue. Plain numbers keep up to two decimals and
// drop trailing zeros, so 1234.5 shows one decimal and 1234.567 rounds to .57. Currency always
// shows two decimals, except JPY, which shows none (1234.4 becomes "¥1,234"). The currency code is
// case-insensitive, but the ":cents" suffix is not: "cents" divides 123456 by 100, while "CENTS"
// leaves it whole. An empty code gives "$". "percent" multiplies by 100 and rounds to a whole
// number, while "percent:decimal" takes the value as already a percentage. A capitalised "Percent"
// and unknown formats fall back to the plain number.
TEST(MetricFormat, FormatsInEnglish)
{
    const struct
    {
        double value;
        std::optional<std::string> format;
        const char *text;
    } cases[] = {
        { 1250, {}, "1,250" },
        { 1234.5, {}, "1,234.5" },
        { 1234.567, {}, "1,234.57" },
        { 1234.5, "currency:USD", "$1,234.50" },
        { -5, "currency:USD", "$-5.00" },
        { 123456, "currency:EUR:cents", "€1,234.56" },
        { 123456, "currency:EUR:CENTS", "€123,456.00" },
        { 1234.4, "currency:jpy", "¥1,234" },
        { 12.5, "currency:chf", "chf 12.50" },
        { 12.5, "currency:", "$12.50" },
        { 12.5, "currency:cad", "CA$12.50" },
        { 12.5, "currency:CNY", "¥12.50" }, // two digits: only JPY has none
        { 0.256, "percent", "26%" },
        { 25.6, "percent:decimal", "26%" },
        { 0.256, "Percent", "0.26" },
        { 1500, "number:compact", "1.5K" },
        { 1234, "whatever", "1,234" },
    };
    // The streamed format, or "(none)", names the failing case, because the expected text alone
    // repeats across some rows.
    for (const auto &c : cases)
        EXPECT_EQ(formatMetricValue(c.value, c.format, "en_US"), c.text) << c.format.value_or("(none)");

    // Compact cases. The unit is chosen before rounding, so 999'999 becomes 999.999K, which rounds
    // to "1000.0K" without moving up to M. Likewise 999.6 stays below a thousand and prints as
    // "1000". Values below a thousand have no decimals. 12.5 gives "12", so the rounding there is
    // not half-up, and -0.4 keeps its sign as "-0".
    const struct
    {
        double value;
        const char *text;
    } compact[] = {
        { 1500, "1.5K" },  { -2'500'000, "-2.5M" }, { 999.6, "1000" }, { 999'999, "1000.0K" },
        { 3.2e9, "3.2B" }, { -0.4, "-0" },          { 0, "0" },        { 12.5, "12" },
    };
    for (const auto &c : compact)
        EXPECT_EQ(formatCompactNumber(c.value), c.text) << c.value;

    // The symbol lookup ignores case. A code outside the table comes back exactly as written plus
    // one space, so "Krw" keeps its mixed case.
    EXPECT_EQ(currencySymbol("gbp"), "£");
    EXPECT_EQ(currencySymbol("aud"), "A$");
    EXPECT_EQ(currencySymbol("Krw"), "Krw "); // not in the table: as written, one space
}

// With the locale passed as "de_DE", grouping uses a dot and decimals a comma. The currency symbol
// still leads the number.
TEST(MetricFormat, GroupingFollowsTheGivenLocale)
{
    EXPECT_EQ(formatMetricValue(1250, std::nullopt, "de_DE"), "1.250");
    EXPECT_EQ(formatMetricValue(1234.5, std::string("currency:EUR"), "de_DE"), "€1.234,50");
}

// The printf-style texts are the same whatever the process locale is.
class FigureTextsUnderLocale : public testing::TestWithParam<const char *>
{
protected:
    // Switches the whole process locale to the parameter. ASSERT stops the test when setlocale
    // returns null, which happens when that locale is not installed. A missing de_DE would
    // otherwise run the checks silently under the wrong locale.
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " (tools/deps generates it)";
    }
    // Restores the "C" locale so that tests running later in the same binary do not inherit de_DE
    // number formatting.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(FigureTextsUnderLocale, PrintfStyleTextsIgnoreIt)
{
    MetricDeltaData data = metric(112.5, 100);
    EXPECT_EQ(metricDeltaItemModel(item("M", CardValue::metricDelta(data)), "en_US").percentText, "+12.5%");
    EXPECT_EQ(formatMetricValue(1500, std::string("number:compact"), "en_US"), "1.5K");
    EXPECT_EQ(formatMetricValue(0.256, std::string("percent"), "en_US"), "26%");
    // Timer texts are checked here too, because they are also printf-style: 59 seconds in "auto"
    // is "0:59", and 3725 seconds is 1 h 2 min 5 s.
    EXPECT_EQ(formattedTimerText(59, "auto"), "0:59");
    EXPECT_EQ(formattedTimerText(3725, "hh:mm:ss"), "01:02:05");
    // The gauge's "of" line prints the maximum 2000 as a whole number, with no grouping separator.
    EXPECT_EQ(gaugeItemModel(item("G", CardValue::gauge(gauge(1234, 2000, {}, "GB")))).ofLine, "of 2000GB");
    // The locale the view passes decides the grouping, never the process.
    EXPECT_EQ(formatMetricValue(1250, std::nullopt, "en_US"), "1,250");
}

// Runs the locale suite once under "C" and once under German. The name generator returns "C" or
// "de_DE" because googletest accepts only letters, digits and underscores in parameter names, and
// "de_DE.UTF-8" has a dot and a dash.
INSTANTIATE_TEST_SUITE_P(ProcessLocales, FigureTextsUnderLocale, testing::Values("C", "de_DE.UTF-8"),
                         [](const auto &info) { return std::string(info.index == 0 ? "C" : "de_DE"); });

// Delta rules as these rows read them. The delta is current minus previous unless one is stated,
// and its sign picks arrow.up, arrow.down or minus. Zero, including negative zero, shows "minus"
// with "+0" and counts as good (green). invertColors swaps green and red, zero included. The
// percentage needs a non-zero previous value and divides by its magnitude: -50 against -100 is +50
// on 100, so +50.0%. A plus sign is put before the formatted text, but a negative amount keeps the
// formatter's own sign, which comes after the currency symbol.
TEST(MetricDeltaItemModel, DeltaBadgePillAndColours)
{
    const struct
    {
        const char *name;
        MetricDeltaData data;
        std::optional<bool> invert;
        const char *symbol;
        const char *delta;
        AdaptiveColor color;
        std::optional<std::string> percent;
    } cases[] = {
        { "rise", metric(1250, 1000), {}, "arrow.up", "+250", kGreen, "+25.0%" },
        { "rise inverted", metric(1250, 1000), true, "arrow.up", "+250", kRed, "+25.0%" },
        { "fall inverted", metric(80, 100), true, "arrow.down", "-20", kGreen, "-20.0%" },
        { "nothing to compare", metric(5), {}, "minus", "+0", kGreen, {} },
        { "nothing inverted", metric(5), true, "minus", "+0", kRed, {} },
        { "currency", metric(5, {}, {}, "currency:USD"), {}, "minus", "+$0.00", kGreen, {} },
        { "zero delta", metric(5, {}, 0), {}, "minus", "+0", kGreen, {} },
        { "negative zero", metric(5, {}, -0.0), {}, "minus", "+0", kGreen, {} },
        { "delta only", metric(5, {}, -3), {}, "arrow.down", "-3", kRed, {} },
        { "negative amount", metric(10, {}, -5, "currency:USD"), {}, "arrow.down", "$-5.00", kRed, {} },
        { "previous zero", metric(10, 0), {}, "arrow.up", "+10", kGreen, {} },
        { "previous negative", metric(-50, -100), {}, "arrow.up", "+50", kGreen, "+50.0%" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const, so each row is copied before invertColors is set from the row.
        MetricDeltaData data = c.data;
        data.invertColors = c.invert;
        const MetricDeltaItemModel m =
            metricDeltaItemModel(item("Revenue", CardValue::metricDelta(data)), "en_US");
        EXPECT_EQ(m.deltaSymbol, c.symbol);
        EXPECT_EQ(m.deltaText, c.delta);
        EXPECT_EQ(m.deltaColor, c.color);
        EXPECT_EQ(m.percentText, c.percent);
    }

    // Percentage precedence. showPercent false hides the percentage even when one is stated. A
    // stated deltaPercent of 3 is shown as-is, whatever the delta. Once it is reset, the
    // percentage is derived again from 1250 against 1000, which gives +25.0%.
    MetricDeltaData data = metric(1250, 1000);
    data.deltaPercent = 3;
    data.showPercent = false;
    EXPECT_FALSE(metricDeltaItemModel(item("R", CardValue::metricDelta(data)), "en_US").percentText);
    data.showPercent = true;
    data.delta = 7; // the stated percentage wins; the delta never feeds it
    EXPECT_EQ(metricDeltaItemModel(item("R", CardValue::metricDelta(data)), "en_US").percentText, "+3.0%");
    data.deltaPercent.reset();
    EXPECT_EQ(metricDeltaItemModel(item("R", CardValue::metricDelta(data)), "en_US").percentText, "+25.0%");
}

// The value text and the delta text never carry the suffix. A sparkline needs at least two values:
// one value yields no points. An explicitly empty subtitle is kept as "", not treated as absent.
TEST(MetricDeltaItemModel, SuffixSparklineHeaderAndCaption)
{
    MetricDeltaData data = metric(120, 100);
    data.suffix = "ms";
    data.sparkline = std::vector<double> { 3 };
    CardData card = item("Latency", CardValue::metricDelta(data));
    card.subtitle = "";
    MetricDeltaItemModel m = metricDeltaItemModel(card, "en_US");
    EXPECT_EQ(m.valueText, "120");
    EXPECT_EQ(m.suffix, "ms");
    EXPECT_EQ(m.deltaText, "+20"); // never with the suffix
    EXPECT_TRUE(m.sparkline.empty()); // one value draws none
    EXPECT_EQ(m.subtitle, ""); // an empty caption still has its row
    // Switching to "number:compact" removes the suffix from the model, even though data.suffix is
    // still "ms".
    data.format = "number:compact";
    data.sparkline = std::vector<double> { 1, 2 };
    card.setValue(CardValue::metricDelta(data));
    card.title.clear();
    card.icon = "bolt";
    // Without a title the optional header is absent even with an icon set, and the comparison
    // period goes with it.
    m = metricDeltaItemModel(card, "en_US");
    EXPECT_FALSE(m.suffix);
    EXPECT_EQ(m.sparkline.size(), 2u);
    EXPECT_FALSE(m.header); // no title, no header (the period goes with it)

    // Points: a flat series on the middle line, two values corner to corner within 10 %.
    const auto flat = sparklinePoints({ 4, 4, 4 }, 100, 20);
    ASSERT_EQ(flat.size(), 3u);
    for (const auto &[x, y] : flat)
        EXPECT_DOUBLE_EQ(y, 10);
    const auto two = sparklinePoints({ 1, 9 }, 100, 20);
    EXPECT_DOUBLE_EQ(two[0].first, 0);
    EXPECT_DOUBLE_EQ(two[0].second, 18);
    EXPECT_DOUBLE_EQ(two[1].first, 100);
    EXPECT_DOUBLE_EQ(two[1].second, 2);
    // An empty series normalises to an empty result rather than dividing by a zero range.
    EXPECT_TRUE(normalizedData({}).empty());
}

// --- Timer

namespace {

// Builds a "Tea" timer card. TimerData is filled positionally as target, mode and format, so this
// order must match the struct.
CardData timerItem(double target, std::optional<std::string> mode = {},
                   std::optional<std::string> format = {})
{
    return item("Tea", CardValue::timer(TimerData { target, std::move(mode), std::move(format) }));
}

// kNow is above 1e9, which the mode cases below still treat as a relative target, so targets near
// kNow are read as absolute times.
const double kNow = 1'704'067'200; // 2024-01-01, an absolute time

} // namespace

// A target of 90 with no mode is a relative countdown started at the third argument (the first
// show). Remaining time is truncated to whole seconds: after 30.4 s, 59.6 s remain and show
// "0:59"; after 80.5 s, 9.5 s show "0:09". At 90 s and after, the clock stays "0:00", is marked
// complete and turns green.
TEST(TimerItemModel, RelativeCountdownFromTheFirstShow)
{
    const CardData card = timerItem(90);
    // A relative countdown reports that it needs a start time, so the view can record its first
    // show.
    EXPECT_TRUE(timerNeedsStart(card));
    const struct
    {
        double after;
        const char *text;
        AdaptiveColor color;
        bool complete;
    } cases[] = {
        { 0, "1:30", kBlue, false },  { 30.4, "0:59", kOrange, false }, { 80.5, "0:09", kRed, false },
        { 90, "0:00", kGreen, true }, { 500, "0:00", kGreen, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        // timerItemModel takes the current time and the optional start time; both here are
        // absolute seconds.
        const TimerItemModel m = timerItemModel(card, kNow + c.after, kNow);
        EXPECT_EQ(m.clockText, c.text);
        EXPECT_EQ(m.clockColor, c.color);
        EXPECT_EQ(m.complete, c.complete);
    }
    // Before its first show a relative clock shows its whole target.
    EXPECT_EQ(timerItemModel(card, kNow, std::nullopt).clockText, "1:30");
    // An item colour replaces orange and red, never the green of a finished countdown.
    CardData purple = card;
    purple.color = "purple";
    // 85 s into a 90 s countdown would be red, but the item colour purple replaces it. At 95 s the
    // countdown has finished, and green wins over purple.
    EXPECT_EQ(timerItemModel(purple, kNow + 85, kNow).clockColor, kPurple);
    EXPECT_EQ(timerItemModel(purple, kNow + 95, kNow).clockColor, kGreen);
}

// Worked sums: 3725 s = 1 h 2 min 5 s, and 90061 s = 1 d 1 h 1 min 1 s. "compact" shows at most
// two units and drops zero ones: 3600 is "1h", and 89999 (1 d 0 h 59 min 59 s) is just "1d".
// "mm:ss" puts all hours into the minutes (62), but 90061 shows "99:01", so its minutes stop at 99
// while the seconds still show. "hh:mm:ss" lets hours pass 24. "days" matches "auto". An unknown
// format falls back to "auto", negative values lose their sign, and the most negative int64 is
// printed without overflowing on negation.
TEST(TimerItemModel, TextsInEveryFormat)
{
    const struct
    {
        std::int64_t seconds;
        const char *format;
        const char *text;
    } cases[] = {
        { 3725, "auto", "1:02:05" },
        { 3725, "compact", "1h 2m" },
        { 3725, "hh:mm:ss", "01:02:05" },
        { 3725, "mm:ss", "62:05" },
        { 3725, "days", "01:02:05" },
        { 90061, "auto", "1d 01:01:01" },
        { 90061, "days", "1d 01:01:01" },
        { 90061, "compact", "1d 1h" },
        { 90061, "hh:mm:ss", "25:01:01" },
        { 90061, "mm:ss", "99:01" },
        { 0, "compact", "0m" },
        { 45, "compact", "0m 45s" },
        { 3600, "compact", "1h" },
        { 89999, "compact", "1d" },
        { 59, "auto", "0:59" },
        { 3600, "other", "1:00:00" },
        { -100, "auto", "1:40" }, // no sign
        { std::numeric_limits<std::int64_t>::min(), "hh:mm:ss", "2562047788015215:30:08" },
    };
    // The seconds and the format name a failing row, because several rows share a format.
    for (const auto &c : cases)
        EXPECT_EQ(formattedTimerText(c.seconds, c.format), c.text) << c.seconds << " " << c.format;

    // Duration mode needs no start. It shows its target as a fixed length, in blue, never
    // complete, with a "Duration" badge.
    const CardData duration = timerItem(3725, "duration", "compact");
    EXPECT_FALSE(timerNeedsStart(duration));
    const TimerItemModel m = timerItemModel(duration, kNow, std::nullopt);
    EXPECT_EQ(m.clockText, "1h 2m");
    EXPECT_EQ(m.modeBadge, "Duration");
    EXPECT_EQ(m.clockColor, kBlue);
    EXPECT_FALSE(m.complete);
}

// Targets at or above kNow's size are absolute times and smaller ones are relative. Remaining
// seconds are truncated: kNow + 30.9 gives 30. A past absolute target gives 0, complete and green.
// In elapsed mode, seconds is signed: an absolute target still ahead gives -100, while a relative
// one started 42 s ago gives 42. The capitalised "Countdown" still appears as a badge, with 0
// seconds but blue and not complete. Targets of 1e300 saturate to the int64 limits. Any other kind
// gives 0, green and complete.
TEST(TimerItemModel, ModesTargetsAndBadges)
{
    const struct
    {
        const char *name;
        CardData card;
        std::optional<double> start;
        std::int64_t seconds;
        std::optional<std::string> badge;
        AdaptiveColor color;
        bool complete;
    } cases[] = {
        { "absolute in the past", timerItem(kNow - 10), {}, 0, {}, kGreen, true },
        { "absolute ahead", timerItem(kNow + 30.9), {}, 30, {}, kOrange, false },
        { "elapsed, absolute ahead", timerItem(kNow + 100, "elapsed"), {}, -100, "Elapsed", kBlue, false },
        { "elapsed, relative", timerItem(5, "elapsed"), kNow - 42, 42, "Elapsed", kBlue, false },
        { "1e9 is relative", timerItem(1e9), kNow, 1'000'000'000, {}, kBlue, false },
        { "capital Countdown", timerItem(5, "Countdown"), kNow - 10, 0, "Countdown", kBlue, false },
        { "duration", timerItem(3725, "duration"), {}, 3725, "Duration", kBlue, false },
        { "1e300 countdown",
          timerItem(1e300),
          {},
          std::numeric_limits<std::int64_t>::max(),
          {},
          kBlue,
          false },
        { "1e300 elapsed",
          timerItem(1e300, "elapsed"),
          {},
          std::numeric_limits<std::int64_t>::min(),
          "Elapsed",
          kBlue,
          false },
        { "1e300 duration",
          timerItem(1e300, "duration"),
          {},
          std::numeric_limits<std::int64_t>::max(),
          "Duration",
          kBlue,
          false },
        { "other kind", item("Tea", CardValue::number(5)), {}, 0, {}, kGreen, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row uses the same current time, kNow. Only the start time differs, and it is empty
        // for absolute and duration cards.
        const TimerItemModel m = timerItemModel(c.card, kNow, c.start);
        EXPECT_EQ(m.seconds, c.seconds);
        EXPECT_EQ(m.modeBadge, c.badge);
        EXPECT_EQ(m.clockColor, c.color);
        EXPECT_EQ(m.complete, c.complete);
        // No mode or kind leaves the clock text empty; even the saturated values print.
        EXPECT_FALSE(m.clockText.empty());
    }
    // An absolute target needs no start time, unlike the relative one above.
    EXPECT_FALSE(timerNeedsStart(timerItem(kNow + 5)));
}

// --- Table

namespace {

// Builds a table with a labelled "name" column and an unlabelled, right-aligned "state" column.
// Every row fills both cells. The four TableCell fields are read here as text, colour, symbol and
// badge flag.
TableData table(int rows, std::optional<std::int64_t> maxRows = {})
{
    TableData data;
    data.columns = { TableColumn { "name", "Name", {}, {} }, TableColumn { "state", {}, "right", {} } };
    for (int i = 0; i < rows; ++i) {
        TableRow row;
        row.cells["name"] = TableCell { "Row " + std::to_string(i + 1), {}, {}, {} };
        row.cells["state"] = TableCell { "ok", {}, {}, {} };
        data.rows.push_back(row);
    }
    data.maxRows = maxRows;
    return data;
}

} // namespace

// Row limit cases. With no limit, all 40 rows show. A limit of 0 or below shows none and puts
// every row into the overflow. A limit of int64 max shows the two rows without overflowing.
// rowCount always counts every row and uses the singular for one ("1 row").
TEST(TableItemModel, RowLimitOverflowAndCount)
{
    const struct
    {
        int rows;
        std::optional<std::int64_t> maxRows;
        std::size_t shown;
        std::optional<std::string> overflow;
        std::optional<std::string> count;
    } cases[] = {
        { 12, 5, 5, "+7 more", "12 rows" },
        { 3, 0, 0, "+3 more", "3 rows" },
        { 12, -3, 0, "+12 more", "12 rows" }, // a negative limit shows none and counts all
        { 3, 3, 3, {}, "3 rows" },
        { 40, {}, 40, {}, "40 rows" },
        { 1, {}, 1, {}, "1 row" },
        { 2, std::numeric_limits<std::int64_t>::max(), 2, {}, "2 rows" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        const TableItemModel m = tableItemModel(item("Hosts", CardValue::table(table(c.rows, c.maxRows))));
        EXPECT_FALSE(m.empty);
        EXPECT_EQ(m.rows.size(), c.shown);
        EXPECT_EQ(m.overflow, c.overflow);
        EXPECT_EQ(m.rowCount, c.count);
    }
}

// Alignment matches exact lowercase words only: "right" becomes trailing, "center" becomes center,
// and "Right" or a missing value becomes leading. A cell whose key is not a column ("unknown") is
// dropped, so each row has one cell per column, in column order.
TEST(TableItemModel, ColumnsCellsAndSizes)
{
    TableData data = table(1);
    data.columns.push_back({ "extra", "Extra", "Right", {} });
    data.columns.push_back({ "mid", "Mid", "center", {} });
    data.rows[0].cells["extra"] = TableCell { "Down", "red", {}, true };
    data.rows[0].cells["mid"] = TableCell { "New", {}, "star", true };
    data.rows[0].cells["state"] = TableCell { "up", "green", "checkmark", {} };
    data.rows[0].cells["unknown"] = TableCell { "ignored", {}, {}, {} };
    data.rows.push_back(TableRow {});
    data.striped = true;
    const TableItemModel m = tableItemModel(item("Hosts", CardValue::table(data)));
    ASSERT_EQ(m.columns.size(), 4u);
    EXPECT_EQ(m.columns[0].label, "Name");
    EXPECT_EQ(m.columns[1].label, "state"); // no label: the key
    EXPECT_EQ(m.columns[1].alignment, CellAlignment::trailing);
    EXPECT_EQ(m.columns[2].alignment, CellAlignment::leading); // "Right" is not "right"
    EXPECT_EQ(m.columns[3].alignment, CellAlignment::center);
    EXPECT_TRUE(m.striped);
    EXPECT_TRUE(m.showHeader);
    EXPECT_FALSE(m.compact);

    using Kind = TableCellModel::Kind;
    // A cell colour tints both its text and its symbol. Badge cells take the colour as text and
    // fill. A badge without a colour gets primary text on a blue fill, with a secondary symbol.
    const auto &row = m.rows[0];
    EXPECT_EQ(row[1].kind, Kind::text);
    EXPECT_EQ(row[1].textColor, kGreen);
    EXPECT_EQ(row[1].symbolColor, kGreen);
    EXPECT_EQ(row[2].kind, Kind::badge);
    EXPECT_EQ(row[2].textColor, kRed);
    EXPECT_EQ(row[2].badgeFill, kRed);
    EXPECT_EQ(row[3].textColor, kPrimary); // a badge without a colour: primary on blue
    EXPECT_EQ(row[3].badgeFill, kBlue);
    EXPECT_EQ(row[3].symbolColor, kSecondary);
    // The second row was pushed with no cells, so every one of its columns shows a tertiary dash.
    const auto &missing = m.rows[1][0];
    EXPECT_EQ(missing.kind, Kind::dash);
    EXPECT_EQ(missing.text, "-");
    EXPECT_EQ(missing.textColor, kTertiary);

    // The model copies showHeader and compact from the table data; earlier they were left at
    // defaults that show the header and are not compact.
    data.showHeader = false;
    data.compact = true;
    const TableItemModel compact = tableItemModel(item("Hosts", CardValue::table(data)));
    EXPECT_FALSE(compact.showHeader);
    EXPECT_TRUE(compact.compact);
}

// Three inputs all give the empty state: columns with no rows, rows with no columns, and a card of
// another kind. In each, the rows and the overflow are absent, the explicitly empty subtitle is
// kept, and the titled header remains.
TEST(TableItemModel, EmptyVariants)
{
    TableData noRows = table(0);
    TableData noColumns = table(3);
    noColumns.columns.clear();
    const struct
    {
        const char *name;
        CardValue value;
    } cases[] = {
        { "columns without rows", CardValue::table(noRows) },
        { "rows without columns", CardValue::table(noColumns) },
        { "another kind", CardValue::text("x") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CardData card = item("Hosts", c.value);
        card.subtitle = "";
        const TableItemModel m = tableItemModel(card);
        EXPECT_TRUE(m.empty);
        EXPECT_TRUE(m.rows.empty());
        EXPECT_FALSE(m.overflow);
        EXPECT_EQ(m.subtitle, "");
        ASSERT_TRUE(m.header);
    }
    // The row count is tied to the data rows, not to what is drawn. It is absent with no rows, yet
    // "3 rows" when the rows have no columns to show.
    EXPECT_FALSE(tableItemModel(item("Hosts", CardValue::table(noRows))).rowCount);
    EXPECT_EQ(tableItemModel(item("Hosts", CardValue::table(noColumns))).rowCount, "3 rows");
    // Without a title the optional table header is absent, even with an icon set.
    CardData untitled = item("", CardValue::table(table(2)));
    untitled.icon = "tablecells";
    EXPECT_FALSE(tableItemModel(untitled).header);
}

// --- Stages

namespace {

// Builds stages with only a name and a status. Colour, icon and the third optional field stay
// empty.
StagesData stages(std::vector<std::pair<std::string, std::string>> namesAndStatuses)
{
    StagesData data;
    for (auto &[name, status] : namesAndStatuses)
        data.stages.push_back(StageItem { name, status, {}, {}, {} });
    return data;
}

} // namespace

// endText counts finished stages over all stages: 2 of 5. There is one connector between each pair
// of neighbours, so 5 stages give 4 links. A link takes its colours from the stages at its two
// ends. Links from finished stages are full; the link after the running stage uses the 0.3-faded
// blue into a 0.3-faded gray. The header defaults to an arrow symbol tinted blue.
TEST(StagesItemModel, FiveStagesWithTheirConnectorEnds)
{
    const StagesItemModel m = stagesItemModel(item("Deploy",
                                                   CardValue::stages(stages({ { "Build", "done" },
                                                                              { "Test", "done" },
                                                                              { "Ship", "running" },
                                                                              { "Verify", "pending" },
                                                                              { "Tag", "pending" } }))));
    EXPECT_EQ(m.endText, "2/5");
    EXPECT_FALSE(m.vertical);
    ASSERT_EQ(m.stages.size(), 5u);
    EXPECT_EQ(m.stages[2].color, kBlue);
    EXPECT_EQ(m.stages[2].symbol, "circle.fill");
    EXPECT_TRUE(m.stages[2].underWay);
    EXPECT_FALSE(m.stages[0].underWay);
    ASSERT_EQ(m.links.size(), 4u);
    EXPECT_EQ(m.links[1].from, kGreen); // full green into full blue
    EXPECT_EQ(m.links[1].to, kBlue);
    EXPECT_EQ(m.links[2].from, faded(kBlue, 0.3)); // faint blue into faint gray
    EXPECT_EQ(m.links[2].to, faded(kGray, 0.3));
    EXPECT_EQ(m.header.lead.text, "arrow.right.circle");
    EXPECT_EQ(m.header.lead.tint, kBlue);
}

// Status words ignore case but are not trimmed. " running" and the unknown "complete" both fall to
// gray "circle", and neither counts as finished. "completed" does count. A single stage has no
// links.
TEST(StagesItemModel, StatusWordsColoursAndSummary)
{
    const struct
    {
        const char *status;
        AdaptiveColor color;
        const char *symbol;
        bool underWay;
        bool finished;
    } cases[] = {
        { "Running", kBlue, "circle.fill", true, false },
        { "RUNNING", kBlue, "circle.fill", true, false },
        { " running", kGray, "circle", false, false }, // no trimming
        { "blocked", kOrange, "pause.circle.fill", false, false },
        { "warning", kOrange, "exclamationmark.triangle.fill", false, false },
        { "canceled", kGray, "xmark.circle", false, false },
        { "completed", kGreen, "checkmark.circle.fill", false, true },
        { "complete", kGray, "circle", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        const StagesItemModel m =
            stagesItemModel(item("S", CardValue::stages(stages({ { "A", c.status } }))));
        EXPECT_EQ(m.stages[0].color, c.color);
        EXPECT_EQ(m.stages[0].symbol, c.symbol);
        EXPECT_EQ(m.stages[0].underWay, c.underWay);
        EXPECT_EQ(m.endText, c.finished ? "1/1" : "0/1");
        EXPECT_TRUE(m.links.empty());
    }

    // A purple done stage: purple, counted, and its connector starts faint.
    StagesData data = stages({ { "A", "done" }, { "B", "done" } });
    data.stages[0].color = "purple";
    data.stages[1].icon = "star";
    StagesItemModel m = stagesItemModel(item("S", CardValue::stages(data)));
    EXPECT_EQ(m.stages[0].color, kPurple);
    EXPECT_EQ(m.stages[0].symbol, "checkmark.circle.fill");
    EXPECT_EQ(m.stages[1].symbol, "star");
    EXPECT_EQ(m.endText, "2/2");
    EXPECT_EQ(m.links[0].from, faded(kPurple, 0.3));

    // An empty summary replaces the "n/m" text with nothing, and turning connectors off leaves no
    // links. Unlike the table header, the stages header is not optional, so it remains with an
    // empty title.
    data.summary = "";
    data.showConnectors = false;
    data.showLabels = false;
    data.vertical = true;
    m = stagesItemModel(item("", CardValue::stages(data)));
    EXPECT_EQ(m.endText, ""); // an empty summary shows nothing
    EXPECT_TRUE(m.links.empty());
    EXPECT_FALSE(m.showLabels);
    EXPECT_TRUE(m.vertical);
    EXPECT_EQ(m.header.title, ""); // the title row stays

    // A card of another kind counts no stages, giving "0/0".
    EXPECT_EQ(stagesItemModel(item("S", CardValue::text("x"))).endText, "0/0");
}

// --- Pipeline

namespace {

// Builds a pipeline task with a title, a status and optional progress; all other fields keep their
// defaults.
PipelineTask task(const std::string &title, PipelineTaskStatus status, std::optional<double> progress = {})
{
    PipelineTask t;
    t.title = title;
    t.status = status;
    t.progress = progress;
    return t;
}

// Fills count tasks, all done, so only the display limit affects what is shown.
PipelineData pipeline(int count, std::optional<std::int64_t> maxDisplay = {})
{
    PipelineData data;
    for (int i = 0; i < count; ++i)
        data.tasks.push_back(task("Task " + std::to_string(i), PipelineTaskStatus::done));
    data.maxDisplay = maxDisplay;
    return data;
}

} // namespace

// With no limit, 10 rows show (12 tasks give "+2 more"). A limit of 0 or below shows none and
// overflows them all. No tasks give no overflow.
TEST(PipelineItemModel, LimitAndOverflow)
{
    const struct
    {
        int tasks;
        std::optional<std::int64_t> maxDisplay;
        std::size_t rows;
        std::optional<std::string> overflow;
    } cases[] = {
        { 12, {}, 10, "+2 more" }, { 3, 3, 3, {} },         { 4, 3, 3, "+1 more" },
        { 4, 0, 0, "+4 more" },    { 4, -2, 0, "+4 more" }, // a negative limit acts as 0
        { 0, {}, 0, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tasks);
        const PipelineItemModel m =
            pipelineItemModel(item("Jobs", CardValue::pipeline(pipeline(c.tasks, c.maxDisplay))));
        EXPECT_EQ(m.rows.size(), c.rows);
        EXPECT_EQ(m.overflow, c.overflow);
    }
}

// The summary counts only queued and running tasks, separated by two spaces; done tasks are left
// out. A running task is green, has an empty status symbol (drawn as a dot with a ring) and shows
// its progress. A queued task has no bar. The header defaults to the list symbol.
TEST(PipelineItemModel, SummaryBarsPillsAndAssignees)
{
    PipelineData data;
    data.tasks = { task("a", PipelineTaskStatus::queued), task("b", PipelineTaskStatus::queued),
                   task("c", PipelineTaskStatus::running, 0.4), task("d", PipelineTaskStatus::done) };
    PipelineItemModel m = pipelineItemModel(item("Jobs", CardValue::pipeline(data)));
    EXPECT_EQ(m.summary, "2 queued  1 running");
    EXPECT_EQ(m.rows[2].progress, 0.4);
    EXPECT_EQ(m.rows[2].statusColor, kGreen);
    EXPECT_EQ(m.rows[2].statusSymbol, ""); // a dot with a ring
    EXPECT_FALSE(m.rows[0].progress); // queued: no bar
    EXPECT_EQ(m.header.lead.text, "list.bullet.rectangle");

    // Bar cases: progress is clamped to 0 to 1 (1.7 becomes 1, -0.5 becomes 0), and NaN becomes 0.
    // showProgress false, or no progress at all, gives no bar.
    const struct
    {
        std::optional<double> progress;
        std::optional<bool> showProgress;
        std::optional<double> bar;
    } bars[] = {
        { 0.4, {}, 0.4 },          { 0.4, false, {} }, { {}, {}, {} },
        { 1.7, {}, 1.0 },          { -0.5, {}, 0.0 }, // drawn clamped
        { std::nan(""), {}, 0.0 },
    };
    for (const auto &b : bars) {
        PipelineData one;
        one.tasks = { task("run", PipelineTaskStatus::running, b.progress) };
        one.showProgress = b.showProgress;
        // value_or(-1) only labels the message: the row with no progress prints -1.
        EXPECT_EQ(pipelineItemModel(item("J", CardValue::pipeline(one))).rows[0].progress, b.bar)
            << b.progress.value_or(-1);
    }

    // A blocked task is labelled "Blocked" in orange with a warning symbol. Its eta gains an "ETA
    // " prefix. Of the five assignees, only three are shown. Initials are the first two letters
    // upper-cased, or one letter for a one-letter name. "#FF0000" sets the light colour to pure
    // red, and an unparsable colour falls back to blue.
    PipelineTask blocked = task("Wait", PipelineTaskStatus::blocked);
    blocked.eta = "3m";
    blocked.assignees = std::vector<LogAvatar> { { "alice", "#FF0000", {} },
                                                 { "x", "nope", {} },
                                                 { "bob", {}, {} },
                                                 { "carol", {}, {} },
                                                 { "dan", {}, {} } };
    PipelineData one;
    one.tasks = { blocked };
    m = pipelineItemModel(item("J", CardValue::pipeline(one)));
    const auto &row = m.rows[0];
    EXPECT_EQ(row.statusLabel, "Blocked");
    EXPECT_EQ(row.statusColor, kOrange);
    EXPECT_EQ(row.statusSymbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(row.eta, "ETA 3m");
    ASSERT_EQ(row.assignees.size(), 3u);
    EXPECT_EQ(row.assignees[0].initials, "AL");
    EXPECT_EQ(row.assignees[0].color.light, QColor(255, 0, 0));
    EXPECT_EQ(row.assignees[1].initials, "X");
    EXPECT_EQ(row.assignees[1].color, kBlue);
    // showEta false hides the eta, and an explicit empty summary stays "".
    one.showEta = false;
    one.summary = "";
    m = pipelineItemModel(item("J", CardValue::pipeline(one)));
    EXPECT_FALSE(m.rows[0].eta);
    EXPECT_EQ(m.summary, "");
    // With the summary reset and only a done task left, there is nothing queued or running to
    // count, so the derived summary is empty too.
    one.summary.reset();
    one.tasks = { task("d", PipelineTaskStatus::done) };
    EXPECT_EQ(pipelineItemModel(item("J", CardValue::pipeline(one))).summary, ""); // only done tasks
}

// --- Status group

namespace {

// Gives services names from a five-name cycle (i % 5), so lists longer than five reuse names.
StatusGroupData services(std::vector<ServiceStatus> statuses)
{
    StatusGroupData data;
    const char *names[] = { "API", "Web", "DB", "Queue", "Cache" };
    for (std::size_t i = 0; i < statuses.size(); ++i)
        data.services.push_back(StatusGroupItem { names[i % 5], statuses[i], {}, {} });
    return data;
}

} // namespace

// The summary says "All operational" in green when every service is up, and also when the list is
// empty. Otherwise it shows "up/total up": red if any service is down, orange when the rest are
// degraded, unknown or in maintenance. Maintenance does not count as up.
TEST(StatusGroupItemModel, SummaryBadge)
{
    using S = ServiceStatus;
    const struct
    {
        std::vector<ServiceStatus> statuses;
        const char *text;
        AdaptiveColor color;
    } cases[] = {
        { { S::up, S::up, S::up, S::degraded, S::unknown }, "3/5 up", kOrange },
        { { S::up, S::up, S::up, S::down, S::unknown }, "3/5 up", kRed },
        { { S::up, S::up }, "All operational", kGreen },
        { {}, "All operational", kGreen },
        { { S::maintenance, S::maintenance }, "0/2 up", kOrange },
    };
    for (const auto &c : cases) {
        const StatusGroupItemModel m =
            statusGroupItemModel(item("Services", CardValue::statusGroup(services(c.statuses))));
        EXPECT_EQ(m.summaryText, c.text);
        EXPECT_EQ(m.summaryColor, c.color);
        EXPECT_EQ(m.title, "Services");
    }
}

// Each status picks its symbol, colour and badge word. The tooltip joins the name and the
// lower-case status ("API: down"). The message and url are passed through unchanged.
TEST(StatusGroupItemModel, RowsBadgesAndTooltips)
{
    using S = ServiceStatus;
    StatusGroupData data = services({ S::down, S::maintenance, S::up });
    data.services[0].message = "502";
    data.services[0].url = "https://status.example.com";
    StatusGroupItemModel m = statusGroupItemModel(item("Services", CardValue::statusGroup(data)));
    EXPECT_FALSE(m.compact);
    EXPECT_EQ(m.services[0].symbol, "xmark.circle.fill");
    EXPECT_EQ(m.services[0].color, kRed);
    EXPECT_EQ(m.services[0].badge, "Down");
    EXPECT_EQ(m.services[0].message, "502");
    EXPECT_EQ(m.services[0].url, "https://status.example.com");
    EXPECT_EQ(m.services[1].symbol, "wrench.and.screwdriver.fill");
    EXPECT_EQ(m.services[1].badge, "Maintenance");
    EXPECT_EQ(m.services[0].tooltip, "API: down");
    EXPECT_EQ(m.services[2].tooltip, "DB: up");

    // Hiding labels removes the badges but keeps the messages. An untitled card has no title,
    // which also removes the header and summary.
    data.showLabels = false;
    m = statusGroupItemModel(item("", CardValue::statusGroup(data)));
    EXPECT_FALSE(m.services[0].badge);
    EXPECT_EQ(m.services[0].message, "502"); // messages stay
    EXPECT_FALSE(m.title); // no title, no header and no summary
    data.compact = true;
    EXPECT_TRUE(statusGroupItemModel(item("S", CardValue::statusGroup(data))).compact);
    // compact comes from the data only; a card of another kind is never compact.
    EXPECT_FALSE(statusGroupItemModel(item("S", CardValue::text("x"))).compact);
}

// --- Log

TEST(LogItemModel, LevelTable)
{
    // Level words ignore case and accept short forms ("Err", "dbg") for the icon and the level
    // colour, but are not trimmed. The message colour matches the level for error, warning, info
    // and the full word "debug". Any other word, or no level, leaves the message primary, with a
    // secondary dot as its icon.
    const struct
    {
        std::optional<std::string> level;
        AdaptiveColor color;
        const char *symbol;
        AdaptiveColor message;
    } cases[] = {
        { "ERROR", kRed, "xmark.circle.fill", kRed },
        { "Err", kRed, "xmark.circle.fill", kRed },
        { " error", kSecondary, "circle.fill", kPrimary }, // no trimming
        { "dbg", kGray, "ant.fill", kPrimary }, // the message's colour name knows only "debug"
        { "DEBUG", kGray, "ant.fill", kGray },
        { "warning", kOrange, "exclamationmark.triangle.fill", kOrange },
        { "info", kBlue, "info.circle.fill", kBlue },
        { std::nullopt, kSecondary, "circle.fill", kPrimary },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level.value_or("(none)"));
        EXPECT_EQ(logLevelColor(c.level), c.color);
        EXPECT_EQ(logLevelIcon(c.level), c.symbol);
        LogEntry entry;
        entry.message = "m";
        entry.level = c.level;
        // Each case wraps a one-entry log, so lines[0] is that entry's row.
        const LogItemModel m = logItemModel(item("Log", CardValue::log({ entry })));
        EXPECT_EQ(m.lines[0].messageColor, c.message);
        EXPECT_EQ(m.lines[0].levelSymbol, c.symbol);
    }
}

// Tags are upper-cased and put in brackets. A tag with no colour takes one from its word
// ("handoff" gives green, "misc" gray), and tagColor replaces it. Avatars follow the same initials
// and blue-fallback rules as pipeline assignees.
TEST(LogItemModel, ConversationRowsTagsAndBadges)
{
    LogEntry plain;
    plain.message = "plain";
    plain.tag = "handoff";
    LogEntry toOnly;
    toOnly.message = "to";
    toOnly.to = LogAvatar { "abby", "purple", {} };
    toOnly.tag = "Handoff";
    toOnly.tagColor = "purple";
    LogEntry unknown;
    unknown.message = "u";
    unknown.tag = "misc";
    unknown.from = LogAvatar { "x", "no colour", {} };

    // An entry with no from or to keeps the log out of conversation mode. The count is text, "1".
    LogItemModel m = logItemModel(item("Agents", CardValue::log({ plain })));
    EXPECT_FALSE(m.conversation);
    EXPECT_EQ(m.count, "1");

    // Once any entry has a from or a to, the whole log switches to conversation rows. Entries
    // without one simply leave that side empty.
    m = logItemModel(item("Agents", CardValue::log({ plain, toOnly, unknown })));
    EXPECT_TRUE(m.conversation); // one entry with only `to` makes every row a conversation row
    EXPECT_EQ(m.count, "3");
    EXPECT_EQ(m.lines[0].tag, "[HANDOFF]");
    EXPECT_EQ(m.lines[0].tagColor, kGreen);
    EXPECT_FALSE(m.lines[0].from);
    EXPECT_EQ(m.lines[1].tagColor, kPurple);
    EXPECT_FALSE(m.lines[1].from);
    ASSERT_TRUE(m.lines[1].to);
    EXPECT_EQ(m.lines[1].to->initials, "AB");
    EXPECT_EQ(m.lines[1].to->color, kPurple);
    EXPECT_EQ(m.lines[2].tagColor, kGray);
    EXPECT_EQ(m.lines[2].from->initials, "X");
    EXPECT_EQ(m.lines[2].from->color, kBlue);

    // An empty log has no lines and no count, keeps its subtitle, and shows the default header
    // lead tinted gray.
    CardData empty = item("Agents", CardValue::log({}));
    empty.subtitle = "quiet";
    m = logItemModel(empty);
    EXPECT_TRUE(m.lines.empty());
    EXPECT_FALSE(m.count);
    EXPECT_EQ(m.subtitle, "quiet");
    EXPECT_EQ(m.header->lead.text, "doc.text");
    EXPECT_EQ(m.header->lead.tint, kGray);
}

// --- Menu

namespace {

// A menu entry with only its title set; every other field keeps its default.
MenuItemData entry(const std::string &title)
{
    MenuItemData data;
    data.title = title;
    return data;
}

// Builds count plain entries, numbered from 0.
MenuData menu(int count)
{
    MenuData data;
    for (int i = 0; i < count; ++i)
        data.items.push_back(entry("Entry " + std::to_string(i)));
    return data;
}

} // namespace

// At most 15 entries are shown; the rest become "+N more" (40 entries give "+25 more"). Without
// separators the view is not full width.
TEST(MenuItemModel, LimitOverflowAndWidth)
{
    const struct
    {
        int count;
        std::size_t shown;
        std::optional<std::string> overflow;
    } cases[] = { { 15, 15, {} }, { 16, 15, "+1 more" }, { 40, 15, "+25 more" }, { 0, 0, {} } };
    for (const auto &c : cases) {
        const MenuItemModel m = menuItemModel(item("", CardValue::menu(menu(c.count))));
        EXPECT_EQ(m.entries.size(), c.shown);
        EXPECT_EQ(m.overflow, c.overflow);
        EXPECT_FALSE(m.fullWidth); // short entries: as wide as the widest
    }
    // Entry 3 is made a separator. The sixteen items still overflow by one, and the separator
    // makes the menu span the full width.
    MenuData data = menu(16);
    data.items[3].isSeparator = true; // separators count like entries
    const MenuItemModel m = menuItemModel(item("", CardValue::menu(data)));
    EXPECT_EQ(m.overflow, "+1 more");
    EXPECT_TRUE(m.entries[3].separator);
    EXPECT_TRUE(m.fullWidth); // a separator spans the view
}

TEST(MenuItemModel, EntryTitlesLeadsAndLinks)
{
    // Wraps one entry in a menu and returns its row. at(0) throws if the model shows no entries.
    const auto entryOf = [](MenuItemData data) {
        MenuData menuData;
        menuData.items = { std::move(data) };
        return menuItemModel(item("", CardValue::menu(menuData))).entries.at(0);
    };
    // length truncates to that many characters and appends "...": 5 gives "Ninec...". A length
    // equal to or above the title's, zero, negative or absent leaves the title whole.
    MenuItemData nine = entry("Ninechars");
    for (const auto &[length, title] :
         std::vector<std::pair<std::optional<std::int64_t>, std::string>> { { 5, "Ninec..." },
                                                                            { 9, "Ninechars" },
                                                                            { 0, "Ninechars" },
                                                                            { -4, "Ninechars" },
                                                                            { {}, "Ninechars" } }) {
        nine.length = length;
        EXPECT_EQ(entryOf(nine).title, title) << length.value_or(-99);
    }
    // Each emoji here is one visible character made of several code points joined by zero-width
    // joiners. Keeping two of them whole means length counts characters as displayed.
    MenuItemData emoji = entry("👩‍💻👩‍💻👩‍💻");
    emoji.length = 2;
    EXPECT_EQ(entryOf(emoji).title, "👩‍💻👩‍💻..."); // characters, not bytes

    // Indent is 16 per submenu level, so level 2 gives 32. A submenu entry without an icon leads
    // with a chevron, and an icon replaces it. A negative level gives no indent and no lead.
    MenuItemData sub = entry("Sub");
    sub.submenuLevel = 2;
    MenuRowModel e = entryOf(sub);
    EXPECT_EQ(e.indent, 32);
    EXPECT_EQ(e.lead, MenuRowModel::Lead::chevron);
    sub.icon = "star";
    e = entryOf(sub);
    EXPECT_EQ(e.lead, MenuRowModel::Lead::symbol);
    sub.submenuLevel = -3;
    sub.icon.reset();
    e = entryOf(sub);
    EXPECT_EQ(e.indent, 0);
    EXPECT_EQ(e.lead, MenuRowModel::Lead::none);
    // int64 max must not overflow the indent calculation; the test only requires a positive
    // result.
    sub.submenuLevel = std::numeric_limits<std::int64_t>::max();
    EXPECT_GT(entryOf(sub).indent, 0); // no overflow; the view keeps it within the row

    // An href makes the row a link. An invalid colour falls back to primary, and the value is
    // secondary.
    MenuItemData link = entry("Open");
    link.href = "https://example.com";
    link.size = 16;
    link.value = "42";
    link.color = "nonsense";
    e = entryOf(link);
    EXPECT_TRUE(e.hasLink);
    EXPECT_EQ(e.titleSize, 16);
    EXPECT_EQ(e.titleColor, kPrimary);
    EXPECT_EQ(e.valueColor, kSecondary);
    // A disabled entry loses its link and gets a 0.5-faded gray title. Title sizes are clamped to
    // between 1 and 200.
    link.isDisabled = true;
    link.size = 1'000'000'000;
    e = entryOf(link);
    EXPECT_FALSE(e.hasLink); // disabled: no arrow, no background, no click
    EXPECT_EQ(e.titleColor, faded(kGray, 0.5));
    EXPECT_EQ(e.titleSize, 200);
    link.size = -5;
    EXPECT_EQ(entryOf(link).titleSize, 1);
}
