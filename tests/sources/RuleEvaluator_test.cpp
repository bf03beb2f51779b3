/*
 * Tests for RuleEvaluator. `evaluate` walks display rules and returns the overrides of the first
 * enabled rule whose conditions hold. `conditionHolds` applies one operator to the context field
 * its source names: text operators with optional case folding and canonical Unicode equivalence,
 * numeric comparisons through `numericValue`, status classes and ranges, and regular expressions.
 * `makeCardValue` turns override text into each card kind. `apply` evaluates rules against an
 * item's own display text, lets the item's own rules decide ahead of the passed ones, and keeps
 * the item's kind under an Auto type only when the new text fits it. Every fixture is built by
 * small helpers with random ids.
 */
#include "sources/RuleEvaluator.h"

#include "model/Json.h"
#include "model/ValueText.h"
#include "model/ValueTextContext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

// Conditions are case-insensitive unless asked otherwise; the random id only keeps conditions
// distinct.
SingleCondition cond(ConditionSource source, ConditionOperator op, std::string value,
                     bool caseSensitive = false)
{
    SingleCondition c;
    c.id = Uuid::random();
    c.source = source;
    c.op = op;
    c.value = std::move(value);
    c.caseSensitive = caseSensitive;
    return c;
}

// By default a rule is enabled, in all-mode, and overrides nothing.
DisplayRule rule(std::vector<SingleCondition> conditions, RuleAction action = {},
                 ConditionMode mode = ConditionMode::all, bool enabled = true)
{
    DisplayRule r;
    r.id = Uuid::random();
    r.conditions = std::move(conditions);
    r.conditionMode = mode;
    r.action = std::move(action);
    r.enabled = enabled;
    return r;
}

RuleAction colour(std::string c)
{
    RuleAction a;
    a.overrideColor = std::move(c);
    return a;
}

// Only extractedValue and, when given, httpStatus are set; rawResponse and itemValue stay absent.
RuleEvaluationContext extracted(std::string text, std::optional<std::int64_t> status = std::nullopt)
{
    RuleEvaluationContext ctx;
    ctx.extractedValue = std::move(text);
    ctx.httpStatus = status;
    return ctx;
}

// A default-constructed ValueTextContext, used both to apply rules and to read display text.
ValueTextContext posix()
{
    return ValueTextContext {};
}

// Id and title are fixed, so results of apply can be compared whole through JSON.
CardData item(CardValue value)
{
    CardData d;
    d.id = "cpu";
    d.title = "CPU";
    d.setValue(std::move(value));
    return d;
}

} // namespace

TEST(RuleEvaluatorTest, FirstEnabledHoldingRuleWins)
{
    // Fails against "x", the text most tests here use.
    const auto never = cond(ConditionSource::extractedValue, ConditionOperator::equals, "nope");

    // An enabled rule without conditions always applies; a disabled one never does.
    EXPECT_TRUE(RuleEvaluator::evaluate({ rule({}, colour("red")) }, {}).ruleMatched);
    // A disabled rule gives the default result: no match and no overrides, equal to
    // RuleEvaluationResult {}.
    EXPECT_EQ(RuleEvaluator::evaluate({ rule({}, colour("red"), ConditionMode::all, false) }, extracted("x")),
              RuleEvaluationResult {});
    EXPECT_EQ(RuleEvaluator::evaluate({}, extracted("x")), RuleEvaluationResult {});

    // [disabled, any-never, unconditional red] -> red.
    const std::vector<DisplayRule> rules {
        rule({}, colour("blue"), ConditionMode::all, false),
        rule({ never, never }, colour("green"), ConditionMode::any),
        rule({}, colour("red")),
    };
    // The walk skips the disabled blue rule; the any-mode green rule fails because both of its
    // conditions fail; the unconditional red rule then matches.
    const auto result = RuleEvaluator::evaluate(rules, extracted("x"));
    EXPECT_TRUE(result.ruleMatched);
    EXPECT_EQ(result.color, "red");

    // A rule that overrides nothing still matches and stops the walk.
    const auto empty = RuleEvaluator::evaluate({ rule({}), rule({}, colour("red")) }, extracted("x"));
    EXPECT_TRUE(empty.ruleMatched);
    EXPECT_FALSE(empty.color);

    // Every override is copied.
    RuleAction all;
    all.overrideValue = "Down";
    all.overrideIcon = "xmark";
    all.overrideEmoji = "🔥";
    all.overrideColor = "red";
    all.overrideType = CardValueType::status;
    const auto full = RuleEvaluator::evaluate({ rule({}, all) }, {});
    // Fields in order: value, icon, emoji, color, type, ruleMatched.
    EXPECT_EQ(full, (RuleEvaluationResult { "Down", "xmark", "🔥", "red", CardValueType::status, true }));
}

TEST(RuleEvaluatorTest, ConditionModes)
{
    const auto yes = cond(ConditionSource::extractedValue, ConditionOperator::contains, "a");
    const auto no = cond(ConditionSource::extractedValue, ConditionOperator::contains, "z");
    const auto ctx = extracted("abc");
    // All-mode needs every condition to hold; any-mode needs one, in either order.
    EXPECT_TRUE(RuleEvaluator::conditionsHold(rule({ yes, yes }), ctx));
    EXPECT_FALSE(RuleEvaluator::conditionsHold(rule({ yes, no }), ctx));
    EXPECT_TRUE(RuleEvaluator::conditionsHold(rule({ no, yes }, {}, ConditionMode::any), ctx));
    EXPECT_FALSE(RuleEvaluator::conditionsHold(rule({ no, no }, {}, ConditionMode::any), ctx));
}

TEST(RuleEvaluatorTest, OperatorTable)
{
    using Op = ConditionOperator;
    struct Case
    {
        Op op;
        std::string value;
        std::optional<std::string> text; // extractedValue; nullopt = absent
        bool caseSensitive;
        bool expected;
    };
    // An empty value never counts as contained (contains false, notContains true), yet every text
    // starts and ends with it. With the text absent, each operator is false, negated ones
    // included. Both sides of a numeric comparison must read as numbers: "$1,234.50" reads as
    // 1234.5 > 90, but "abc", "" or "nan" make it false. "0x10" reads as 16, so 17 is greater.
    const Case cases[] = {
        { Op::contains, "", "abc", false, false },
        { Op::notContains, "", "abc", false, true },
        { Op::startsWith, "", "abc", false, true },
        { Op::endsWith, "", "abc", false, true },
        { Op::contains, "RR", "error", false, true },
        { Op::contains, "RR", "error", true, false },
        { Op::notContains, "x", "error", false, true },
        { Op::equals, "OK", "ok", false, true },
        { Op::equals, "OK", "ok", true, false },
        { Op::notEquals, "OK", "ok", true, true },
        { Op::notEquals, "OK", "ok", false, false },
        { Op::startsWith, "ERR", "Error: x", false, true },
        { Op::endsWith, "X", "Error: x", true, false },
        // Canonically equivalent spellings are equal: precomposed vs combining accent.
        { Op::equals, "caf\u00E9", "cafe\u0301", true, true },
        { Op::endsWith, "\u00E9", "cafe\u0301", true, true },
        { Op::equals, "\u00C9COLE", "e\u0301cole", false, true },
        { Op::isEmpty, "ignored", "  ", false, true },
        { Op::isEmpty, "", " \t", false, true },
        { Op::isEmpty, "", "-", false, false },
        { Op::isEmpty, "", "\n", false, false }, // only spaces and tabs are trimmed
        { Op::isNotEmpty, "", "-", false, true },
        { Op::isEmpty, "", std::nullopt, false, false },
        { Op::notContains, "x", std::nullopt, false, false },
        { Op::greaterThan, "90", "$1,234.50", false, true },
        { Op::greaterThan, "90", " 95% ", false, true },
        { Op::greaterThan, "90", "abc", false, false },
        { Op::greaterThan, "90", "", false, false },
        { Op::greaterThan, "ninety", "95", false, false },
        { Op::greaterThan, "90", "90", false, false },
        { Op::greaterOrEqual, "90", "90", false, true },
        { Op::lessThan, "€10", "9.99", false, true },
        { Op::lessOrEqual, "£10", "10", false, true },
        { Op::lessOrEqual, "10", "nan", false, false },
        { Op::greaterOrEqual, "nan", "nan", false, false },
        { Op::greaterThan, "0x10", "17", false, true },
        { Op::matchesRegex, "^err", "Error: x", false, true },
        { Op::matchesRegex, "^err", "Error: x", true, false },
        { Op::matchesRegex, "\\d{3}", "code 503 here", true, true },
        { Op::matchesRegex, "^x$", "a\nx", true, false }, // no multiline unless asked
    };
    // Each case gets a fresh context that has only extractedValue set.
    for (const Case &c : cases) {
        RuleEvaluationContext ctx;
        ctx.extractedValue = c.text;
        EXPECT_EQ(RuleEvaluator::conditionHolds(
                      cond(ConditionSource::extractedValue, c.op, c.value, c.caseSensitive), ctx),
                  c.expected)
            << rawValue(c.op) << " value='" << c.value << "' text='" << c.text.value_or("<absent>") << "'";
    }
}

TEST(RuleEvaluatorTest, SourcesPickTheirContextField)
{
    // Each source reads its own field; the status is compared as the text "503" by equals and as a
    // number by greaterOrEqual.
    RuleEvaluationContext ctx;
    ctx.rawResponse = "{\"state\":\"down\"}";
    ctx.extractedValue = "down";
    ctx.itemValue = "42";
    ctx.httpStatus = 503;
    const auto has = [&](ConditionSource s, std::string v) {
        return RuleEvaluator::conditionHolds(cond(s, ConditionOperator::equals, std::move(v)), ctx);
    };
    EXPECT_TRUE(has(ConditionSource::rawResponse, "{\"state\":\"down\"}"));
    EXPECT_TRUE(has(ConditionSource::extractedValue, "down"));
    EXPECT_TRUE(has(ConditionSource::itemValue, "42"));
    EXPECT_TRUE(has(ConditionSource::httpStatus, "503"));
    EXPECT_TRUE(RuleEvaluator::conditionHolds(
        cond(ConditionSource::httpStatus, ConditionOperator::greaterOrEqual, "500"), ctx));

    // With no status, even notEquals "200" is false: a missing source makes every operator fail.
    ctx.httpStatus.reset();
    EXPECT_FALSE(RuleEvaluator::conditionHolds(
        cond(ConditionSource::httpStatus, ConditionOperator::notEquals, "200"), ctx));
}

TEST(RuleEvaluatorTest, StatusOperators)
{
    using Op = ConditionOperator;
    struct Case
    {
        Op op;
        std::string value;
        std::optional<std::int64_t> status;
        bool expected;
    };
    // "2xx" matches a class, with x in either case and surrounding spaces or tabs trimmed.
    // "200-299" is inclusive, a reversed range matches nothing, spaces around the hyphen break it,
    // and "200--299" works because the empty piece is dropped. An unreadable range makes
    // statusNotInRange true, but an unreadable code makes statusNotEquals false. statusEquals
    // accepts "+200" but no spaces and no code beyond the integer range.
    const Case cases[] = {
        { Op::statusRange, "2xx", 204, true },
        { Op::statusRange, "2xx", 300, false },
        { Op::statusRange, "5XX", 599, true },
        { Op::statusRange, "4xx ", 404, true },
        { Op::statusRange, "\t4xx", 499, true },
        { Op::statusRange, "200-299", 299, true },
        { Op::statusRange, "200-299", 300, false },
        { Op::statusRange, "299-200", 250, false },
        { Op::statusRange, "200 - 299", 250, false },
        { Op::statusRange, "200--299", 250, true }, // empty pieces are dropped
        { Op::statusRange, "404", 404, true },
        { Op::statusRange, "404", 405, false },
        { Op::statusRange, "x2xx", 200, false },
        { Op::statusRange, "", 200, false },
        { Op::statusNotInRange, "2xx", 500, true },
        { Op::statusNotInRange, "2xx", 200, false },
        { Op::statusNotInRange, "garbage", 200, true },
        { Op::statusEquals, "200", 200, true },
        { Op::statusEquals, "+200", 200, true },
        { Op::statusEquals, " 200", 200, false },
        { Op::statusEquals, "200 ", 200, false },
        { Op::statusEquals, "99999999999999999999", 200, false },
        { Op::statusNotEquals, "200", 404, true },
        { Op::statusNotEquals, "abc", 404, false },
        { Op::statusRange, "2xx", std::nullopt, false },
        { Op::statusNotInRange, "2xx", std::nullopt, false },
        { Op::statusEquals, "200", std::nullopt, false },
        { Op::statusNotEquals, "200", std::nullopt, false },
    };
    for (const Case &c : cases) {
        // The status operators read httpStatus whatever the source, but the source must exist.
        const auto ctx = extracted("anything", c.status);
        EXPECT_EQ(RuleEvaluator::conditionHolds(cond(ConditionSource::extractedValue, c.op, c.value), ctx),
                  c.expected)
            << rawValue(c.op) << " '" << c.value << "' status "
            << (c.status ? std::to_string(*c.status) : "none");
    }
    // extractedValue is absent here, so statusEquals with that source fails although the status is
    // 200; naming httpStatus as source makes it hold.
    RuleEvaluationContext noSource;
    noSource.httpStatus = 200;
    EXPECT_FALSE(RuleEvaluator::conditionHolds(
        cond(ConditionSource::extractedValue, ConditionOperator::statusEquals, "200"), noSource));
    EXPECT_TRUE(RuleEvaluator::conditionHolds(
        cond(ConditionSource::httpStatus, ConditionOperator::statusEquals, "200"), noSource));
}

TEST(RuleEvaluatorTest, NumberReading)
{
    struct Case
    {
        std::string text;
        std::optional<double> expected;
    };
    // Hex floats and plain hex read. A leading $, € or £ and a trailing % are dropped, and commas
    // go, so "$1,234.50" is 1234.5, but "€1.000" is 1 because the dot is always the decimal point.
    // Only spaces and tabs around the number are trimmed; an embedded NUL or a second dot leaves
    // it unread.
    const Case cases[] = {
        { "42", 42 },
        { "+1.5", 1.5 },
        { "-2e3", -2000 },
        { ".5", 0.5 },
        { "0x1p4", 16 },
        { "0X1.8P1", 3 },
        { "0x10", 16 },
        { "1e308", 1e308 },
        // Only finite numbers read; the rest stays text.
        { "INF", std::nullopt },
        { "inf", std::nullopt },
        { "-inf", std::nullopt },
        { "-Infinity", std::nullopt },
        { "nan", std::nullopt },
        { "NaN", std::nullopt },
        { "1e999", std::nullopt },
        { "-1e999", std::nullopt },
        { "$1,234.50", 1234.5 },
        { "85%", 85 },
        { " \t95% ", 95 },
        { "$ 5", 5 },
        { "€1.000", 1 },
        { "£-3", -3 },
        { "", std::nullopt },
        { "  ", std::nullopt },
        { "\n5", std::nullopt }, // line breaks are not trimmed
        { "5\n", std::nullopt },
        { "1.2.3", std::nullopt },
        { "12abc", std::nullopt },
        { "abc", std::nullopt },
        { "ninety", std::nullopt },
        { std::string("5\0", 2), std::nullopt },
    };
    for (const Case &c : cases) {
        const auto got = RuleEvaluator::numericValue(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << "'" << c.text << "'";
        if (got) {
            EXPECT_EQ(*got, *c.expected) << "'" << c.text << "'";
        }
    }

    // The whole-text literal takes no trimming and no symbols.
    EXPECT_FALSE(RuleEvaluator::floatLiteral(" 5"));
    EXPECT_FALSE(RuleEvaluator::floatLiteral("5 "));
    EXPECT_FALSE(RuleEvaluator::floatLiteral("5%"));
}

TEST(RuleEvaluatorTest, NumberReadingIgnoresProcessLocale)
{
    // The locale name is copied before it is switched. The restore at the end still runs when an
    // EXPECT fails, since EXPECT does not return.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(RuleEvaluator::floatLiteral("1.5"), 1.5);
    EXPECT_FALSE(RuleEvaluator::floatLiteral("1,5"));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(RuleEvaluatorTest, InvalidRegexIsFalseAndLogged)
{
    // An invalid pattern makes the condition false and prints one line: the fixed prefix, then the
    // regex engine's non-empty message.
    testing::internal::CaptureStdout();
    const bool held = RuleEvaluator::conditionHolds(
        cond(ConditionSource::extractedValue, ConditionOperator::matchesRegex, "("), extracted("("));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(held);
    EXPECT_TRUE(out.starts_with("RuleEvaluator: Invalid regex pattern '(': ")) << out;
    EXPECT_GT(out.size(), std::string("RuleEvaluator: Invalid regex pattern '(': \n").size());
}

TEST(RuleEvaluatorTest, MakeCardValue)
{
    // Unlike numericValue, makeCardValue does not trim: " 42" does not read, and an unreadable
    // number becomes 0.
    EXPECT_EQ(RuleEvaluator::makeCardValue("42", CardValueType::number).get<CardValueType::number>(), 42);
    EXPECT_EQ(RuleEvaluator::makeCardValue(" 42", CardValueType::number).get<CardValueType::number>(), 0);
    EXPECT_EQ(RuleEvaluator::makeCardValue("0.5", CardValueType::progress).get<CardValueType::progress>(),
              0.5);
    // The text is split on commas and each piece trimmed of spaces and tabs; empty and unreadable
    // pieces are dropped: "1, 2,,x, 3 ,\t4" gives 1, 2, 3, 4.
    EXPECT_EQ(
        RuleEvaluator::makeCardValue("1, 2,,x, 3 ,\t4", CardValueType::array).get<CardValueType::array>(),
        (std::vector<double> { 1, 2, 3, 4 }));
    EXPECT_EQ(RuleEvaluator::makeCardValue("hi", CardValueType::qrcode).get<CardValueType::qrcode>(), "hi");

    const auto status =
        RuleEvaluator::makeCardValue("Down", CardValueType::status).get<CardValueType::status>();
    EXPECT_EQ(status.label, "Down");
    EXPECT_EQ(status.level, statusLevelFromKeyword("Down"));

    const auto timer =
        RuleEvaluator::makeCardValue("1700000000", CardValueType::timer).get<CardValueType::timer>();
    EXPECT_EQ(timer.target, 1700000000);
    EXPECT_FALSE(timer.mode);
    const auto gauge = RuleEvaluator::makeCardValue("7", CardValueType::gauge).get<CardValueType::gauge>();
    EXPECT_EQ(gauge.value, 7);
    EXPECT_FALSE(gauge.max);
    EXPECT_EQ(RuleEvaluator::makeCardValue("3", CardValueType::metricDelta)
                  .get<CardValueType::metricDelta>()
                  .current,
              3);
    const auto link =
        RuleEvaluator::makeCardValue("https://x.test", CardValueType::link).get<CardValueType::link>();
    EXPECT_EQ(link.url, "https://x.test");
    EXPECT_FALSE(link.label);
    EXPECT_EQ(RuleEvaluator::makeCardValue("x=1", CardValueType::code).get<CardValueType::code>().source,
              "x=1");

    // Structured kinds cannot be built from a single text, so each comes back as its kind's
    // default value.
    for (CardValueType kind :
         { CardValueType::map, CardValueType::list, CardValueType::log, CardValueType::checklist,
           CardValueType::statusGroup, CardValueType::avatarGroup, CardValueType::table,
           CardValueType::pipeline, CardValueType::menu, CardValueType::stages }) {
        const CardValue v = RuleEvaluator::makeCardValue("whatever", kind);
        EXPECT_EQ(v.type(), kind);
        EXPECT_EQ(v.toJson(), CardValue::defaultFor(kind).toJson()) << rawValue(kind);
    }
}

TEST(RuleEvaluatorTest, ApplyOverridesTypeAndValue)
{
    RuleAction toNumber;
    toNumber.overrideType = CardValueType::number;
    const std::vector<DisplayRule> rules { rule({}, toNumber) };

    // An explicit number type turns the text "42" into 42, and unreadable "n/a" into 0.
    const CardData fortyTwo = RuleEvaluator::apply(item(CardValue::text("42")), rules, {}, posix());
    ASSERT_EQ(fortyTwo.type, CardValueType::number);
    EXPECT_EQ(fortyTwo.value.type(), CardValueType::number);
    EXPECT_EQ(fortyTwo.value.get<CardValueType::number>(), 42);
    const CardData zero = RuleEvaluator::apply(item(CardValue::text("n/a")), rules, {}, posix());
    EXPECT_EQ(zero.value.get<CardValueType::number>(), 0);

    RuleAction down;
    down.overrideValue = "Down";
    // With no type chosen, a status stays a status: the label is replaced and the level is derived
    // again from the new keyword.
    const CardData status = RuleEvaluator::apply(item(CardValue::status("Up", StatusLevel::success)),
                                                 { rule({}, down) }, {}, posix());
    ASSERT_EQ(status.type, CardValueType::status);
    EXPECT_EQ(status.value.get<CardValueType::status>().label, "Down");
    EXPECT_EQ(status.value.get<CardValueType::status>().level, statusLevelFromKeyword("Down"));
}

TEST(RuleEvaluatorTest, AutoTypeKeepsTheKindOnlyWhenTheNewValueFitsIt)
{
    // "> 100 -> SLOW, red" with the type left on Auto: a value the item's kind cannot hold is
    // shown as the text it is, never as a 0 or an empty list.
    const auto slow = [](std::string value) {
        RuleAction action = colour("red");
        action.overrideValue = std::move(value);
        return std::vector<DisplayRule> { rule(
            { cond(ConditionSource::itemValue, ConditionOperator::greaterThan, "100"),
              cond(ConditionSource::itemValue, ConditionOperator::contains, "1") },
            action, ConditionMode::any) };
    };
    const struct
    {
        CardValue value;
        std::string override;
        CardValueType type;
        std::string shown;
    } cases[] = {
        { CardValue::number(182.5), "SLOW", CardValueType::text, "SLOW" },
        { CardValue::number(182.5), "100", CardValueType::number, "100" },
        { CardValue::progress(182.5), "full", CardValueType::text, "full" },
        { CardValue::array({ 150, 160 }), "busy", CardValueType::text, "busy" },
        { CardValue::array({ 150, 160 }), "1, 2", CardValueType::array, "1.0, 2.0" },
        { CardValue::status("150", StatusLevel::info), "Down", CardValueType::status, "Down" },
        { CardValue::text("150"), "SLOW", CardValueType::text, "SLOW" },
    };
    for (const auto &c : cases) {
        // "SLOW" cannot be a number and turns to text; "100" can and stays a number; "1, 2" stays
        // an array, shown as "1.0, 2.0"; a status takes any label.
        const CardData out = RuleEvaluator::apply(item(c.value), slow(c.override), {}, posix());
        EXPECT_EQ(out.type, c.type) << c.override;
        EXPECT_EQ(out.value.type(), c.type) << c.override;
        EXPECT_EQ(displayText(out.value, posix()), c.shown) << c.override;
        EXPECT_EQ(out.color, "red");
    }
    // A list cannot hold a text either; a chosen type is still obeyed, whatever it makes of the text.
    ListItemData entry;
    entry.text = "a";
    RuleAction busy;
    busy.overrideValue = "busy";
    // With no type chosen, a list cannot hold "busy", so it becomes text.
    const CardData list = RuleEvaluator::apply(item(CardValue::list({ entry })), { rule({}, busy) }, {}, posix());
    ASSERT_EQ(list.value.type(), CardValueType::text);
    EXPECT_EQ(list.value.get<CardValueType::text>(), "busy");
    // With number chosen, the type is applied even though "busy" gives 0.
    busy.overrideType = CardValueType::number;
    const CardData zero = RuleEvaluator::apply(item(CardValue::number(182.5)), { rule({}, busy) }, {}, posix());
    EXPECT_EQ(zero.value.get<CardValueType::number>(), 0);
}

TEST(RuleEvaluatorTest, ApplyMatchesOnItemTextAndPrefersItemRules)
{
    CardData cpu = item(CardValue::number(95));
    cpu.color = "green";
    // The caller's itemValue is ignored: the item's own display text is what rules see.
    RuleEvaluationContext ctx;
    // This itemValue of 10 would fail "> 90"; the rule holds only because apply puts in the item's
    // own text, 95.
    ctx.itemValue = "10";
    const auto hot =
        rule({ cond(ConditionSource::itemValue, ConditionOperator::greaterThan, "90") }, colour("red"));
    EXPECT_EQ(RuleEvaluator::apply(cpu, { hot }, ctx, posix()).color, "red");

    // With its own rules set, the item's unconditional orange rule decides rather than the passed
    // hot rule.
    cpu.rules = std::vector<DisplayRule> { rule({}, colour("orange")) };
    EXPECT_EQ(RuleEvaluator::apply(cpu, { hot }, ctx, posix()).color, "orange");

    // No match: the item comes back unchanged.
    const auto cold =
        rule({ cond(ConditionSource::itemValue, ConditionOperator::lessThan, "10") }, colour("blue"));
    // Without its own rules, the cold rule fails for 95, and the JSON shows no field changed.
    cpu.rules.reset();
    EXPECT_EQ(RuleEvaluator::apply(cpu, { cold }, ctx, posix()).toJson(), cpu.toJson());
}

TEST(RuleEvaluatorTest, ApplyKeepsEverythingNotOverridden)
{
    CardData full = item(CardValue::number(95));
    full.subtitle = "load";
    full.icon = "cpu";
    full.emoji = "🖥";
    full.iconColor = "gray";
    full.menuBar = true;
    full.menuBarBackground = "#000";
    full.menuBarText = "95";
    full.menuBarIcon = "bolt";
    full.rightLabel = "now";
    full.format = "percent";
    full.displayMode = "compact";
    full.sparkline = std::vector<double> { 1, 2, 3 };
    full.sparklineColor = "blue";
    full.sparklineHeight = 24;
    DiffData diff;
    diff.additions = 3;
    diff.deletions = 1;
    full.diff = diff;
    full.image = "https://x.test/a.png";

    RuleAction recolour = colour("red");
    recolour.overrideIcon = "flame";
    // Only the colour and icon are overridden; every other field, sparkline and diff included,
    // must come through as it was.
    const CardData out = RuleEvaluator::apply(full, { rule({}, recolour) }, {}, posix());

    CardData expected = full;
    expected.color = "red";
    expected.icon = "flame";
    EXPECT_EQ(out.toJson(), expected.toJson());
}
