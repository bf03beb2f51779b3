#pragma once

// What the display-rules editor does to a card's rule list, and what its condition rows
// offer. Pure: the editor's widgets call these and paint the result.

#include "model/records/DisplayRule.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

namespace ruleEditor {

inline constexpr std::size_t kMaxConditions = 5;

// source itemValue, operator contains, empty value, case-insensitive; a fresh id.
SingleCondition newCondition();
// One new condition, match all, no overrides, enabled; a fresh id.
DisplayRule newRule();

// Appends a new rule while the list holds fewer than `maxRules`; false otherwise.
bool addRule(std::vector<DisplayRule> &rules, std::size_t maxRules);
bool canAddRule(const std::vector<DisplayRule> &rules, std::size_t maxRules);
// "3/10"; an imported list may show more than the limit ("12/10").
std::string countBadge(std::size_t count, std::size_t maxRules);
// Removes every rule with that id.
void removeRule(std::vector<DisplayRule> &rules, const Uuid &id);
// Swaps the rule with its neighbour (`step` -1 up, +1 down), found by id when the move
// runs, so a stale press moves the rule from where it is now; false at an end or when gone.
bool moveRule(std::vector<DisplayRule> &rules, const Uuid &id, int step);
struct Arrows
{
    bool up = false;
    bool down = false;

    bool operator==(const Arrows &) const = default;
};
Arrows arrows(const std::vector<DisplayRule> &rules, const Uuid &id);

// Appends a new condition while the rule holds fewer than five; false otherwise.
bool addCondition(DisplayRule &rule);
bool canAddCondition(const DisplayRule &rule);
// Removes every condition with that id.
void removeCondition(DisplayRule &rule, const Uuid &id);
// The match row shows from two conditions on; the mode stays stored below that.
bool showsMatchRow(const DisplayRule &rule);

// The override text fields: an empty text stores absent, any other text as typed.
std::optional<std::string> fieldValue(std::string text);

// The THEN block's colour choices: "" (None) first.
const std::vector<std::string> &colorChoices();
// Whether a swatch (or "None" for "") shows as chosen: only an exact match rings it.
bool isColorChosen(const std::optional<std::string> &stored, const std::string &choice);

} // namespace ruleEditor

namespace conditionRow {

// The sources the menu offers, in menu order; "HTTP Status" only for remote API cards.
std::vector<ConditionSource> offeredSources(bool isRemoteAPI);
std::string_view sourceLabel(ConditionSource source);
// The four status operators for the HTTP status source, the thirteen others for any other.
std::vector<ConditionOperator> offeredOperators(ConditionSource source);

struct OperatorField
{
    bool valueField = true; // false for "is empty" and "is not empty"
    std::string prompt;
    std::optional<std::string> hint;
    bool caseToggle = false; // the "Aa" checkbox

    bool operator==(const OperatorField &) const = default;
};
OperatorField operatorField(ConditionOperator op);

// The value filter of a user edit: the numeric operators keep numeric characters, "." and
// "-"; the status operators numeric characters (and "x"/"X" for the ranges); others keep all.
// "Numeric" is Unicode's numeric type, so other scripts' digits, 五, ² and ½ pass.
std::string filterValue(ConditionOperator op, std::string_view text);

} // namespace conditionRow

} // namespace quillpane
