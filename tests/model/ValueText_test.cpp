/*
 * Checks the texts shown for card values: displayText for every value kind and for timers,
 * formattedValue for each format text, and the locale-free plainText and compactNumberText. The
 * helpers build minimal payloads, and english() fixes the locale to en_US and the clock to kNow so
 * timer texts repeat. Each test runs once under the C process locale and once under a German one,
 * so only the locale inside ValueTextContext may change grouping and decimal marks. The last test
 * covers how a locale name is picked from three environment values.
 */
#include "model/CardData.h"
#include "model/ValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace quillpane;

namespace {

// Current time in seconds for every context; timer targets are set relative to it.
constexpr double kNow = 1'700'000'000;

ValueTextContext english()
{
    // A locale name and the current time, the two inputs the text functions take beside the value.
    return ValueTextContext { "en_US", kNow };
}

MenuItemData menuRow(std::string title, bool separator = false)
{
    MenuItemData row;
    row.title = std::move(title);
    row.isSeparator = separator;
    return row;
}

// Presence drives the avatar group text: with any active user it counts those online, otherwise it
// counts every member.
AvatarUser user(std::string name, std::optional<UserPresence> presence)
{
    AvatarUser u;
    u.name = std::move(name);
    u.status = presence;
    return u;
}

// In duration mode the first field is a length in seconds rather than a target time, and format
// picks the layout.
CardValue durationTimer(double seconds, std::optional<std::string> format)
{
    return CardValue::timer(TimerData { seconds, std::string("duration"), std::move(format) });
}

// A number value with an optional format text, the input formattedValue reads.
CardData numberItem(double v, std::optional<std::string> format)
{
    CardData item;
    item.title = "n";
    item.setValue(CardValue::number(v));
    item.format = std::move(format);
    return item;
}

// Every case runs under the C locale and again with German numbers as the process locale:
// printf-style texts must not change, decimal-style ones follow only the injected locale.
class ValueText : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // A missing locale fails every case of that run rather than being skipped.
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << "process locale " << GetParam() << " is not installed (tools/deps generates it)";
    }
    // Restores the C locale so later tests do not inherit the German one.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

} // namespace

TEST_P(ValueText, DisplayTextOfEveryKind)
{
    // A QR text of exactly 30 characters is shown whole; longer ones keep 30 characters, counted
    // as clusters, plus an ellipsis.
    const std::string qr30(30, 'q');
    std::vector<ListItemData> oneRow { ListItemData { "a", {}, {}, {}, {} } };
    // One empty row is enough for the row count.
    TableData table;
    table.rows.resize(1);
    // The text is current, then a signed one-decimal change: delta when given, else current minus
    // previous, else zero; -0.0 shows as +0.0.
    const auto metric = [](double current, std::optional<double> previous, std::optional<double> delta) {
        MetricDeltaData m;
        m.current = current;
        m.previous = previous;
        m.delta = delta;
        return CardValue::metricDelta(m);
    };
    const auto avatars = [](std::vector<AvatarUser> users) {
        AvatarGroupData group;
        group.users = std::move(users);
        return CardValue::avatarGroup(group);
    };
    const auto task = [](PipelineTaskStatus status) {
        PipelineTask t;
        t.title = "t";
        t.status = status;
        return t;
    };
    // The pipeline text counts running tasks against the total.
    const auto pipeline = [](std::vector<PipelineTask> tasks) {
        PipelineData p;
        p.tasks = std::move(tasks);
        return CardValue::pipeline(p);
    };
    // Name and status are the same text; the stages text counts only stages whose status is
    // complete, not done or running.
    const auto stages = [](std::vector<std::string> statuses) {
        StagesData d;
        for (auto &status : statuses) {
            StageItem stage;
            stage.name = status;
            stage.status = status;
            d.stages.push_back(stage);
        }
        return CardValue::stages(d);
    };

    struct Case
    {
        CardValue value;
        std::string expected;
    };
    // Whole numbers show no fraction and others two decimals, rounded half to even, while array
    // elements always take one decimal. A link with an empty label shows the empty label, not the
    // URL. Code counts lines, so empty source is one line, CR and LF each break, and U+2028 and
    // U+0085 break too. Menus skip separators. A gauge shows value within max minus min as a
    // percent, not capped at 100, a zero range gives 0%, and a unit replaces the percent with the
    // rounded value.
    const Case cases[] = {
        { CardValue::text("plain"), "plain" },
        { CardValue::status("Deployed", StatusLevel::success), "Deployed" },
        { CardValue::number(1234), "1,234" },
        { CardValue::number(3.14159), "3.14" },
        { CardValue::number(0.125), "0.12" }, // ties to even
        { CardValue::number(-1234567.891), "-1,234,567.89" },
        { CardValue::array({ 1, 2.25, -3 }), "1.0, 2.2, -3.0" },
        { CardValue::array({}), "" },
        { CardValue::progress(0.756), "76%" },
        { CardValue::image("data:image/png;base64,AA"), "[Base64 Image]" },
        { CardValue::image("https://x/y.png"), "https://x/y.png" },
        { CardValue::map(MapData { { MapMarker {} } }), "1 marker(s)" },
        { CardValue::map(MapData { { MapMarker {}, MapMarker {} } }), "2 marker(s)" },
        { CardValue::link(LinkData { "https://x", std::string("") }), "" },
        { CardValue::link(LinkData { "https://x", {} }), "https://x" },
        { CardValue::list(oneRow), "1 item" },
        { CardValue::list({}), "0 items" },
        { CardValue::qrcode(qr30), qr30 },
        { CardValue::qrcode(qr30 + "z"), qr30 + "..." },
        { CardValue::qrcode(std::string(31, 'q').replace(0, 1, "👍🏽")),
          "👍🏽" + std::string(29, 'q') + "..." },
        { CardValue::code(CodeData { "", {} }), "1 line" },
        { CardValue::code(CodeData { "a\r\nb", {} }), "3 lines" },
        { CardValue::code(CodeData { "a\u2028b\u0085c", {} }), "3 lines" },
        { CardValue::log({ LogEntry { "m", {}, {}, {}, {}, {}, {} } }), "1 entry" },
        { CardValue::log(
              { LogEntry { "m", {}, {}, {}, {}, {}, {} }, LogEntry { "n", {}, {}, {}, {}, {}, {} } }),
          "2 entries" },
        { CardValue::statusGroup(StatusGroupData { { StatusGroupItem { "a", ServiceStatus::up, {}, {} },
                                                     StatusGroupItem { "b", ServiceStatus::down, {}, {} } },
                                                   {},
                                                   {} }),
          "1/2 up" },
        { avatars({ user("a", {}), user("b", UserPresence::away), user("c", {}) }), "3 members" },
        { avatars({ user("a", UserPresence::active), user("b", {}) }), "1 online" },
        { metric(1234, 1200, {}), "1,234 (+34.0)" },
        { metric(5, {}, {}), "5 (+0.0)" },
        { metric(10.5, {}, -2.5), "10.5 (-2.5)" },
        { metric(1, {}, -0.0), "1 (+0.0)" },
        { CardValue::table(table), "1 row" },
        { CardValue::checklist({ ChecklistItem { "a", true }, ChecklistItem { "b", false } }), "1/2 done" },
        { pipeline({ task(PipelineTaskStatus::running), task(PipelineTaskStatus::done) }), "1/2 running" },
        { CardValue::menu(MenuData { { menuRow("a"), menuRow("", true), menuRow("b") }, 1, {} }), "2 items" },
        { stages({ "done", "running", "complete" }), "1/3 complete" },
        { CardValue::gauge(GaugeData { 30, {}, {}, {} }), "30%" },
        { CardValue::gauge(GaugeData { 30, 60, {}, {} }), "50%" },
        { CardValue::gauge(GaugeData { 150, {}, {}, {} }), "150%" },
        { CardValue::gauge(GaugeData { 72.4, {}, {}, std::string("°F") }), "72°F" },
        { CardValue::gauge(GaugeData { 5, 10, 10, {} }), "0%" },
        { CardValue::gauge(GaugeData { 5, 10, 0, {} }), "50%" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // The trace names the expected text, so a failing case can be found.
        EXPECT_EQ(displayText(c.value, english()), c.expected);
    }
}

TEST_P(ValueText, TimerTexts)
{
    struct Case
    {
        CardValue value;
        const char *expected;
    };
    // Countdown and elapsed timers measure from kNow and drop fractions, so 125.9 seconds gives
    // 02:05. days adds a day count only past 24 hours, hh:mm:ss lets hours run past 24, mm:ss caps
    // minutes at 99, and auto or unknown formats act like days. compact shows the largest unit and
    // the next when nonzero, never leading with less than minutes. Negative and NaN give zero;
    // 1e300 clamps to the int64 maximum of seconds.
    const Case cases[] = {
        { CardValue::timer(TimerData { kNow - 5, {}, {} }), "00:00" }, // countdown that has passed
        { CardValue::timer(TimerData { kNow + 125.9, {}, {} }), "02:05" },
        { CardValue::timer(TimerData { kNow - 3700, std::string("elapsed"), {} }), "01:01:40" },
        { durationTimer(90061, std::string("days")), "1d 01:01:01" },
        { durationTimer(3661, std::string("days")), "01:01:01" },
        { durationTimer(90061, std::string("hh:mm:ss")), "25:01:01" },
        { durationTimer(90061, std::string("mm:ss")), "99:01" },
        { durationTimer(90061, std::string("compact")), "1d 1h" },
        { durationTimer(90061, std::string("auto")), "1d 01:01:01" },
        { durationTimer(90061, std::string("other")), "1d 01:01:01" },
        { durationTimer(86400, std::string("compact")), "1d" },
        { durationTimer(3600, std::string("compact")), "1h" },
        { durationTimer(3660, std::string("compact")), "1h 1m" },
        { durationTimer(125, std::string("compact")), "2m 5s" },
        { durationTimer(120, std::string("compact")), "2m" },
        { durationTimer(45, std::string("compact")), "0m 45s" },
        { durationTimer(0, std::string("compact")), "0m" },
        { durationTimer(-30, {}), "00:00" },
        { durationTimer(std::nan(""), {}), "00:00" },
        // Beyond the integer range the seconds clamp rather than overflow.
        { durationTimer(1e300, std::string("hh:mm:ss")), "2562047788015215:30:07" },
        { durationTimer(-std::numeric_limits<double>::infinity(), std::string("compact")), "0m" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(displayText(c.value, english()), c.expected);
    }
}

TEST_P(ValueText, FormattedValueOfEveryFormatText)
{
    struct Case
    {
        const char *format; // nullptr: no format
        double value;
        const char *expected;
    };
    // Currency texts name a code with an optional lowercase cents suffix that divides by 100, and
    // the currency_cents form does the same; known codes get symbols, unknown ones print as given,
    // and the minus follows the symbol. JPY takes no decimals. percent multiplies by 100 unless
    // decimal. Compact divides by a thousand with one decimal and no carry, so 999999 gives
    // 1000.0K. An unrecognised format text, empty or capitalised, gives a short plain number
    // unlike a missing format's two decimals.
    const Case cases[] = {
        { nullptr, 1234.5, "1,234.50" },
        { "currency:USD", 1234, "$1,234.00" },
        { "currency:USD", -1234, "$-1,234.00" },
        { "currency:USD:cents", 12345, "$123.45" },
        { "currency_cents:EUR", 12345, "€123.45" },
        { "currency:JPY", 1234.4, "¥1,234" },
        { "currency:jpy", 1234.5, "¥1,234" }, // ties to even
        { "currency:KRW", 1234, "₩1,234.00" },
        { "currency:CHF", 5, "CHF5.00" },
        { "currency:chf", 5, "chf5.00" },
        { "currency:", 5, "$5.00" },
        { "currency::GBP", 5, "£5.00" },
        { "currency:USD:CENTS", 500, "$500.00" },
        { "currency:CAD:cents", 199, "CA$1.99" },
        { "currency:AUD", 0.005, "A$0.00" },
        { "number", 1234567, "1,234,567" },
        { "number", 1234.567, "1,234.57" },
        { "number:compact", 1234567, "1.2M" },
        { "number_compact", 1500, "1.5K" },
        { "number:compact", -2.5e9, "-2.5B" },
        { "number:compact", 999, "999" },
        { "number:compact", 12.5, "12.5" },
        { "number:compact", 999999, "1000.0K" },
        { "number:compact", -12, "-12" },
        { "percent", 0.12, "12%" },
        { "percent", 0.125, "12%" },
        { "percent:decimal", 12, "12%" },
        { "percent_decimal", 12.5, "12%" },
        { "Percent", 0.12, "0.12" },
        { "", 3, "3" },
        { "currency", 3, "3" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format ? c.format : "(none)");
        // A null pointer becomes an absent format, distinct from the empty format text case.
        const auto format = c.format ? std::optional<std::string>(c.format) : std::nullopt;
        EXPECT_EQ(numberItem(c.value, format).formattedValue(english()), c.expected);
    }

    // A format applies to numbers only.
    CardData progress;
    progress.setValue(CardValue::progress(0.5));
    progress.format = "currency:USD";
    // The currency format is ignored and progress keeps its own percent text.
    EXPECT_EQ(progress.formattedValue(english()), "50%");
    CardData gauge;
    gauge.setValue(CardValue::gauge(GaugeData { 30, {}, {}, {} }));
    gauge.format = "percent";
    EXPECT_EQ(gauge.formattedValue(english()), "30%");
}

TEST_P(ValueText, PlainAndCompactTextsIgnoreEveryLocale)
{
    // plainText never groups digits, and kinds without a short form are written as the kind name
    // around their JSON.
    EXPECT_EQ(plainText(CardValue::number(1234)), "1234");
    EXPECT_EQ(plainText(CardValue::number(3.14159)), "3.14");
    EXPECT_EQ(plainText(CardValue::array({ 0.25, 1 })), "0.2, 1.0");
    EXPECT_EQ(plainText(CardValue::progress(0.5)), "50%");
    EXPECT_EQ(plainText(CardValue::status("Down", StatusLevel::error)), "Down");
    EXPECT_EQ(plainText(CardValue::qrcode("x")), R"(qrcode("x"))");
    EXPECT_EQ(plainText(CardValue::gauge(GaugeData { 1, {}, {}, {} })), R"(gauge({"value":1.0}))");
    EXPECT_EQ(compactNumberText(1250), "1.2K");

    // The injected locale decides decimal-style texts; the process locale never does.
    const ValueTextContext german { "de_DE", kNow };
    // German grouping uses dots and a decimal comma, yet percent and compact texts keep their
    // form, compact still with a decimal point.
    EXPECT_EQ(displayText(CardValue::number(1234.5), german), "1.234,50");
    EXPECT_EQ(numberItem(1234, std::string("currency:EUR")).formattedValue(german), "€1.234,00");
    EXPECT_EQ(numberItem(0.5, std::string("percent")).formattedValue(german), "50%");
    EXPECT_EQ(numberItem(1500.5, std::string("number:compact")).formattedValue(german), "1.5K");
}

// The instance names stand in for the locale strings, whose dot and hyphen are not allowed in test
// names.
INSTANTIATE_TEST_SUITE_P(ProcessLocales, ValueText, testing::Values("C", "de_DE.UTF-8"),
                         [](const auto &info) {
                             return info.index == 0 ? std::string("C") : std::string("German");
                         });

TEST(ValueTextContext, LocaleComesFromTheFirstSetVariable)
{
    // The first non-empty value is used with its encoding and @modifier removed; a C locale there,
    // or no value at all, gives en_US_POSIX without looking further.
    EXPECT_EQ(ValueTextContext::localeFromEnvironment("fr_FR.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8"), "fr_FR");
    EXPECT_EQ(ValueTextContext::localeFromEnvironment("", "de_DE.UTF-8", "en_GB.UTF-8"), "de_DE");
    EXPECT_EQ(ValueTextContext::localeFromEnvironment(nullptr, nullptr, "en_GB.UTF-8"), "en_GB");
    EXPECT_EQ(ValueTextContext::localeFromEnvironment(nullptr, nullptr, "de_DE@euro"), "de_DE");
    EXPECT_EQ(ValueTextContext::localeFromEnvironment("C.UTF-8", nullptr, "de_DE"), "en_US_POSIX");
    EXPECT_EQ(ValueTextContext::localeFromEnvironment(nullptr, nullptr, nullptr), "en_US_POSIX");
}
