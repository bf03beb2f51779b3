/*
 * Pure helpers behind the display-rules editor and its condition rows: they create rules and
 * conditions with fresh ids, add, remove and reorder them in the caller's vectors, and decide what
 * each row offers and how typed values are filtered. Rules and conditions are always located by id
 * at the moment of the call, never by a remembered index. The `ruleEditor` functions change the
 * list or a rule in place and report with a bool whether they did. The `conditionRow` functions
 * return menu contents, field settings and filtered text for the widgets to paint.
 */
#include "ui/rules/RuleEditorLogic.h"

#include "model/Text.h"

#include <algorithm>

namespace quillpane {

namespace ruleEditor {

// Sets only the id, source and operator; every other field keeps `SingleCondition`'s own defaults.
SingleCondition newCondition()
{
    SingleCondition condition;
    condition.id = Uuid::random();
    condition.source = ConditionSource::itemValue;
    condition.op = ConditionOperator::contains;
    return condition;
}

// Starts with exactly one condition, so a new rule never has an empty condition list.
DisplayRule newRule()
{
    DisplayRule rule;
    rule.id = Uuid::random();
    rule.conditions = { newCondition() };
    rule.conditionMode = ConditionMode::all;
    rule.enabled = true;
    return rule;
}

// A plain count check, so with `maxRules` 0 no rule can ever be added.
bool canAddRule(const std::vector<DisplayRule> &rules, std::size_t maxRules)
{
    return rules.size() < maxRules;
}

// Goes through the same check as `canAddRule`, so the button state and the action cannot disagree.
bool addRule(std::vector<DisplayRule> &rules, std::size_t maxRules)
{
    if (!canAddRule(rules, maxRules))
        return false;
    rules.push_back(newRule());
    return true;
}

// Neither number is clamped: 12 rules with a limit of 10 gives "12/10".
std::string countBadge(std::size_t count, std::size_t maxRules)
{
    return std::to_string(count) + "/" + std::to_string(maxRules);
}

// Every rule carrying the id is removed; an unknown id leaves the list unchanged.
void removeRule(std::vector<DisplayRule> &rules, const Uuid &id)
{
    std::erase_if(rules, [&id](const DisplayRule &r) { return r.id == id; });
}

namespace {

// Gives the index of the first rule with the id, or nothing when no rule has it.
std::optional<std::size_t> positionOf(const std::vector<DisplayRule> &rules, const Uuid &id)
{
    const auto it = std::find_if(rules.begin(), rules.end(), [&id](const DisplayRule &r) { return r.id == id; });
    if (it == rules.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - rules.begin());
}

} // namespace

// The target index is computed in signed arithmetic so a negative result can be rejected. With 3
// rules and the rule at index 2, step +1 gives 3, which is not below 3, so nothing moves and the
// result is false.
bool moveRule(std::vector<DisplayRule> &rules, const Uuid &id, int step)
{
    const auto at = positionOf(rules, id);
    if (!at)
        return false;
    const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(*at) + step;
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(rules.size()))
        return false;
    // A swap, not a rotation: for a step of ±1 this exchanges neighbours, while a larger step
    // exchanges two rules that are further apart and leaves the ones between them in place.
    std::swap(rules[*at], rules[static_cast<std::size_t>(to)]);
    return true;
}

// An unknown id gives both arrows off. With 3 rules, index 0 gives {up false, down true} and index
// 2 gives {true, false}.
Arrows arrows(const std::vector<DisplayRule> &rules, const Uuid &id)
{
    const auto at = positionOf(rules, id);
    if (!at)
        return {};
    return { *at > 0, *at + 1 < rules.size() };
}

// The limit is `kMaxConditions` (5), so a sixth condition is refused.
bool canAddCondition(const DisplayRule &rule)
{
    return rule.conditions.size() < kMaxConditions;
}

bool addCondition(DisplayRule &rule)
{
    if (!canAddCondition(rule))
        return false;
    rule.conditions.push_back(newCondition());
    return true;
}

void removeCondition(DisplayRule &rule, const Uuid &id)
{
    std::erase_if(rule.conditions, [&id](const SingleCondition &c) { return c.id == id; });
}

// A rule with one condition has nothing to combine, so the row is hidden, but `conditionMode` is
// left untouched.
bool showsMatchRow(const DisplayRule &rule)
{
    return rule.conditions.size() >= 2;
}

// A text that is only spaces is not empty and is stored as typed.
std::optional<std::string> fieldValue(std::string text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

const std::vector<std::string> &colorChoices()
{
    static const std::vector<std::string> choices { "", "red", "green", "orange", "blue", "purple" };
    return choices;
}

// The empty choice is ringed only when nothing is stored. A stored empty string is present yet
// equal to no other choice, so in that case no swatch is ringed.
bool isColorChosen(const std::optional<std::string> &stored, const std::string &choice)
{
    if (choice.empty())
        return !stored.has_value();
    return stored == choice;
}

} // namespace ruleEditor

namespace conditionRow {

// Menu order is Response, Extracted Value, then HTTP Status (remote API cards only), then Item
// Value.
std::vector<ConditionSource> offeredSources(bool isRemoteAPI)
{
    std::vector<ConditionSource> sources { ConditionSource::rawResponse, ConditionSource::extractedValue };
    if (isRemoteAPI)
        sources.push_back(ConditionSource::httpStatus);
    sources.push_back(ConditionSource::itemValue);
    return sources;
}

std::string_view sourceLabel(ConditionSource source)
{
    switch (source) {
    case ConditionSource::rawResponse:
        return "Response";
    case ConditionSource::extractedValue:
        return "Extracted Value";
    case ConditionSource::httpStatus:
        return "HTTP Status";
    case ConditionSource::itemValue:
        return "Item Value";
    }
    // Reached only for a value outside the four enumerators; it falls back to the Item Value
    // label.
    return "Item Value";
}

namespace {

bool isStatusOperator(ConditionOperator op)
{
    return op == ConditionOperator::statusEquals || op == ConditionOperator::statusNotEquals ||
           op == ConditionOperator::statusRange || op == ConditionOperator::statusNotInRange;
}

} // namespace

// Splits `allConditionOperators()` into status and non-status operators and keeps that function's
// order within each group.
std::vector<ConditionOperator> offeredOperators(ConditionSource source)
{
    std::vector<ConditionOperator> offered;
    const bool status = source == ConditionSource::httpStatus;
    for (const ConditionOperator op : allConditionOperators())
        if (isStatusOperator(op) == status)
            offered.push_back(op);
    return offered;
}

// Fields in order: valueField, prompt, hint, caseToggle. Only the contains, equals, starts-with
// and ends-with families show the "Aa" toggle; regex, numeric and status operators do not.
OperatorField operatorField(ConditionOperator op)
{
    switch (op) {
    case ConditionOperator::contains:
    case ConditionOperator::notContains:
        return { true, "Value", "e.g. error, success", true };
    case ConditionOperator::equals:
    case ConditionOperator::notEquals:
        return { true, "Value", "e.g. OK, true, 42", true };
    case ConditionOperator::startsWith:
        return { true, "Value", "e.g. Error:", true };
    case ConditionOperator::endsWith:
        return { true, "Value", "e.g. .json, %", true };
    case ConditionOperator::matchesRegex:
        return { true, "Pattern", "e.g. ^error.*", false };
    case ConditionOperator::isEmpty:
    case ConditionOperator::isNotEmpty:
        return { false, "", std::nullopt, false };
    case ConditionOperator::greaterThan:
    case ConditionOperator::lessThan:
    case ConditionOperator::greaterOrEqual:
    case ConditionOperator::lessOrEqual:
        return { true, "Number", "e.g. 100, 3.14, -5", false };
    case ConditionOperator::statusEquals:
    case ConditionOperator::statusNotEquals:
        return { true, "200", "e.g. 200, 404, 500", false };
    case ConditionOperator::statusRange:
    case ConditionOperator::statusNotInRange:
        return { true, "4xx", "e.g. 2xx, 4xx, 5xx", false };
    }
    // An operator outside the switch gets the defaults: a value field with an empty prompt, no
    // hint and no toggle.
    return {};
}

// Each code point is kept only if it is numeric or in the operator's extra set, and the result is
// re-encoded. For greater-than, "-3,5 kg" becomes "-35"; for a status range, "4xx!" becomes "4xx";
// for a status equality only numeric characters remain.
std::string filterValue(ConditionOperator op, std::string_view text)
{
    std::u32string_view extra;
    switch (op) {
    case ConditionOperator::greaterThan:
    case ConditionOperator::lessThan:
    case ConditionOperator::greaterOrEqual:
    case ConditionOperator::lessOrEqual:
        extra = U".-";
        break;
    case ConditionOperator::statusEquals:
    case ConditionOperator::statusNotEquals:
        break;
    case ConditionOperator::statusRange:
    case ConditionOperator::statusNotInRange:
        extra = U"xX";
        break;
    // Text operators return the input byte for byte, with no decoding.
    default:
        return std::string(text);
    }
    std::u32string kept;
    for (const char32_t c : text::toUtf32(text))
        if (text::isNumeric(c) || extra.find(c) != std::u32string_view::npos)
            kept.push_back(c);
    return text::fromUtf32(kept);
}

} // namespace conditionRow

} // namespace quillpane
