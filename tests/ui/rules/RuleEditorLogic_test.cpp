/*
 * Tests the rule editor's pure helpers: new-rule defaults, the rule limit and count badge, moving
 * rules by id, the condition limit and match row, colour choice, and the condition row's sources,
 * operators, field labels and value filter. The helpers work on plain `DisplayRule` vectors and
 * rules passed by reference, so each test builds and mutates its own.
 */
#include "ui/rules/RuleEditorLogic.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// Each rule comes from `newRule`, which gives every call a fresh id.
std::vector<DisplayRule> rulesOf(int count)
{
    std::vector<DisplayRule> rules;
    for (int i = 0; i < count; ++i)
        rules.push_back(ruleEditor::newRule());
    return rules;
}

// Ids in list order, so the order left by a move can be compared as a whole.
std::vector<Uuid> ids(const std::vector<DisplayRule> &rules)
{
    std::vector<Uuid> out;
    for (const DisplayRule &r : rules)
        out.push_back(r.id);
    return out;
}

} // namespace

TEST(RuleEditorLogicTest, NewRuleAndTheLimit)
{
    // A new rule starts with one case-insensitive "contains" condition on the item value with an
    // empty value, "all" matching, the default action, enabled.
    const DisplayRule rule = ruleEditor::newRule();
    ASSERT_EQ(rule.conditions.size(), 1u);
    EXPECT_EQ(rule.conditions[0].source, ConditionSource::itemValue);
    EXPECT_EQ(rule.conditions[0].op, ConditionOperator::contains);
    EXPECT_EQ(rule.conditions[0].value, "");
    EXPECT_FALSE(rule.conditions[0].caseSensitive);
    EXPECT_EQ(rule.conditionMode, ConditionMode::all);
    EXPECT_EQ(rule.action, RuleAction {});
    EXPECT_TRUE(rule.enabled);
    EXPECT_NE(ruleEditor::newRule().id, rule.id);

    // With a limit of 10, `addRule` succeeds ten times and then refuses without growing the list;
    // removing one rule frees a slot.
    std::vector<DisplayRule> rules;
    EXPECT_EQ(ruleEditor::countBadge(rules.size(), 10), "0/10");
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(ruleEditor::addRule(rules, 10));
    EXPECT_EQ(ruleEditor::countBadge(rules.size(), 10), "10/10");
    EXPECT_FALSE(ruleEditor::canAddRule(rules, 10));
    EXPECT_FALSE(ruleEditor::addRule(rules, 10));
    EXPECT_EQ(rules.size(), 10u);
    ruleEditor::removeRule(rules, rules[4].id);
    EXPECT_TRUE(ruleEditor::canAddRule(rules, 10));

    // An imported list above the limit is kept whole.
    std::vector<DisplayRule> imported = rulesOf(12);
    EXPECT_EQ(ruleEditor::countBadge(imported.size(), 10), "12/10");
    EXPECT_FALSE(ruleEditor::addRule(imported, 10));
    EXPECT_EQ(imported.size(), 12u);
}

TEST(RuleEditorLogicTest, MovesAndArrowsFollowTheIdNotThePosition)
{
    std::vector<DisplayRule> rules = rulesOf(3);
    const Uuid a = rules[0].id, b = rules[1].id, c = rules[2].id;
    using A = ruleEditor::Arrows;
    // Arrows are {up, down}: the first rule cannot go up, the last cannot go down, and an unknown
    // id or a lone rule gets neither.
    EXPECT_EQ(ruleEditor::arrows(rules, a), (A { false, true }));
    EXPECT_EQ(ruleEditor::arrows(rules, b), (A { true, true }));
    EXPECT_EQ(ruleEditor::arrows(rules, c), (A { true, false }));
    EXPECT_EQ(ruleEditor::arrows(rulesOf(1), Uuid::random()), (A { false, false }));
    const std::vector<DisplayRule> single = rulesOf(1);
    EXPECT_EQ(ruleEditor::arrows(single, single[0].id), (A { false, false }));

    const struct
    {
        Uuid id;
        int step;
        bool moved;
        std::vector<Uuid> order;
    } cases[] = {
        { b, -1, true, { b, a, c } },
        { b, -1, false, { b, a, c } }, // a stale second press: b is first now
        { a, +1, true, { b, c, a } },
        { a, +1, false, { b, c, a } },
        { Uuid::random(), -1, false, { b, c, a } },
    };
    // The cases run in order on the same list, so each starts from the order the previous one
    // left; a move that cannot happen returns false and changes nothing.
    for (const auto &k : cases) {
        EXPECT_EQ(ruleEditor::moveRule(rules, k.id, k.step), k.moved);
        EXPECT_EQ(ids(rules), k.order);
    }
}

TEST(RuleEditorLogicTest, ConditionsFieldsAndColours)
{
    DisplayRule rule = ruleEditor::newRule();
    // The match row appears only once there is more than one condition.
    EXPECT_FALSE(ruleEditor::showsMatchRow(rule));
    EXPECT_TRUE(ruleEditor::addCondition(rule));
    EXPECT_TRUE(ruleEditor::showsMatchRow(rule));
    rule.conditionMode = ConditionMode::any;
    // `addCondition` stops at five conditions; removing down to one hides the match row but leaves
    // the chosen mode as it was.
    while (ruleEditor::addCondition(rule)) {
    }
    EXPECT_EQ(rule.conditions.size(), 5u);
    EXPECT_FALSE(ruleEditor::canAddCondition(rule));
    while (rule.conditions.size() > 1)
        ruleEditor::removeCondition(rule, rule.conditions.back().id);
    EXPECT_FALSE(ruleEditor::showsMatchRow(rule));
    EXPECT_EQ(rule.conditionMode, ConditionMode::any) << "kept while hidden";

    // An empty string counts as no value, while whitespace is kept exactly as typed.
    EXPECT_EQ(ruleEditor::fieldValue(""), std::nullopt);
    EXPECT_EQ(ruleEditor::fieldValue(" "), std::optional<std::string>(" "));

    const struct
    {
        std::optional<std::string> stored;
        std::string chosen; // the one choice shown as chosen, "-" for none
    } colours[] = {
        { std::nullopt, "" },
        { "red", "red" },
        { "Red", "-" }, // drawn red, but neither a swatch nor "None" is chosen
        { "", "-" },
        { "teal", "-" },
    };
    // Every stored value is checked against every offered choice: an absent colour selects the
    // choice named "", matching is case-sensitive, and an empty or unlisted colour selects
    // nothing.
    for (const auto &k : colours)
        for (const std::string &choice : ruleEditor::colorChoices())
            EXPECT_EQ(ruleEditor::isColorChosen(k.stored, choice), choice == k.chosen)
                << k.stored.value_or("(absent)") << " / " << choice;
}

TEST(ConditionRowTest, OfferedSourcesOperatorsAndFields)
{
    using S = ConditionSource;
    // The HTTP status source is offered only when the flag is true, and then it comes before the
    // item value.
    EXPECT_EQ(conditionRow::offeredSources(false), (std::vector<S> { S::rawResponse, S::extractedValue, S::itemValue }));
    EXPECT_EQ(conditionRow::offeredSources(true),
              (std::vector<S> { S::rawResponse, S::extractedValue, S::httpStatus, S::itemValue }));
    using O = ConditionOperator;
    // The status source gets four status operators; every other source gets 13, from contains to
    // lessOrEqual.
    EXPECT_EQ(conditionRow::offeredOperators(S::httpStatus),
              (std::vector<O> { O::statusEquals, O::statusNotEquals, O::statusRange, O::statusNotInRange }));
    const std::vector<O> others = conditionRow::offeredOperators(S::itemValue);
    ASSERT_EQ(others.size(), 13u);
    EXPECT_EQ(others.front(), O::contains);
    EXPECT_EQ(others.back(), O::lessOrEqual);

    using F = conditionRow::OperatorField;
    const struct
    {
        O op;
        F field;
    } fields[] = {
        { O::contains, { true, "Value", "e.g. error, success", true } },
        { O::equals, { true, "Value", "e.g. OK, true, 42", true } },
        { O::endsWith, { true, "Value", "e.g. .json, %", true } },
        { O::matchesRegex, { true, "Pattern", "e.g. ^error.*", false } },
        { O::isEmpty, { false, "", std::nullopt, false } },
        { O::isNotEmpty, { false, "", std::nullopt, false } },
        { O::greaterOrEqual, { true, "Number", "e.g. 100, 3.14, -5", false } },
        { O::statusNotEquals, { true, "200", "e.g. 200, 404, 500", false } },
        { O::statusNotInRange, { true, "4xx", "e.g. 2xx, 4xx, 5xx", false } },
    };
    for (const auto &k : fields)
        EXPECT_EQ(conditionRow::operatorField(k.op), k.field) << rawValue(k.op);
}

TEST(ConditionRowTest, ValueFilter)
{
    using O = ConditionOperator;
    const struct
    {
        O op;
        std::string typed;
        std::string kept;
    } cases[] = {
        { O::greaterThan, "1,234.5", "1234.5" },
        { O::greaterThan, "-3.5e2", "-3.52" },
        { O::lessThan, "abc", "" },
        { O::greaterOrEqual, "1.2.3", "1.2.3" },
        { O::lessOrEqual, "--5", "--5" },
        { O::greaterThan, "+7", "7" },
        { O::statusEquals, " 404 ", "404" },
        { O::statusNotEquals, "4xx", "4" },
        { O::statusRange, "4XX", "4XX" },
        { O::statusNotInRange, "5xx!", "5xx" },
        // Unicode's numeric characters: a CJK numeral, a superscript, a fraction, Arabic-Indic digits.
        { O::greaterThan, "五", "五" },
        { O::greaterThan, "²", "²" },
        { O::greaterThan, "½", "½" },
        { O::statusEquals, "٤٠٤", "٤٠٤" },
        { O::contains, "any text, 1,234!", "any text, 1,234!" },
        { O::matchesRegex, "^error.*", "^error.*" },
    };
    for (const auto &k : cases) {
        const std::string once = conditionRow::filterValue(k.op, k.typed);
        EXPECT_EQ(once, k.kept) << rawValue(k.op) << " " << k.typed;
        // Filtering is idempotent: running the filter on its own output changes nothing.
        EXPECT_EQ(conditionRow::filterValue(k.op, once), once) << "a second pass removes nothing";
    }
}
