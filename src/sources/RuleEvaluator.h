#pragma once

// Display rules restyle a value without touching its data source: the first enabled rule of
// an ordered list whose conditions hold decides, and its action may replace the value text,
// icon, emoji, colour and value kind. Everything here is pure and may run on any thread.

#include "model/CardData.h"
#include "model/CardValue.h"
#include "model/CardValueType.h"
#include "model/records/DisplayRule.h"
#include "model/records/SingleCondition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

struct ValueTextContext;

// What a rule can look at; an absent field makes every condition on it false.
struct RuleEvaluationContext
{
    std::optional<std::int64_t> httpStatus; // status of the response the value came from
    std::optional<std::string> rawResponse; // the whole response body
    std::optional<std::string> extractedValue; // an extraction's value as display text
    std::optional<std::string> itemValue; // display text of the item being restyled

    bool operator==(const RuleEvaluationContext &) const = default;
};

// The overrides of the rule that matched; all absent and ruleMatched false when none did.
struct RuleEvaluationResult
{
    std::optional<std::string> value;
    std::optional<std::string> icon;
    std::optional<std::string> emoji;
    std::optional<std::string> color;
    std::optional<CardValueType> type;
    bool ruleMatched = false;

    bool operator==(const RuleEvaluationResult &) const = default;
};

class RuleEvaluator
{
public:
    // The first enabled rule whose conditions hold gives the result, even when its action
    // overrides nothing. Never fails.
    static RuleEvaluationResult evaluate(const std::vector<DisplayRule> &rules,
                                         const RuleEvaluationContext &context);

    // Restyles one item: its own rules are tried before `rules`, and the context's itemValue
    // is replaced by the item's display text. Without a match the item comes back as it was;
    // with one, only the value (and its kind), icon, emoji and colour change.
    static CardData apply(const CardData &item, const std::vector<DisplayRule> &rules,
                          const RuleEvaluationContext &context);
    // Same, with the display text taken in `textContext` (locale and clock) rather than the
    // user's current ones.
    static CardData apply(const CardData &item, const std::vector<DisplayRule> &rules,
                          const RuleEvaluationContext &context, const ValueTextContext &textContext);

    // Whether a rule's conditions hold (ignores `enabled`); no conditions always hold.
    static bool conditionsHold(const DisplayRule &rule, const RuleEvaluationContext &context);
    static bool conditionHolds(const SingleCondition &condition, const RuleEvaluationContext &context);

    // A number from free text: a C-locale float literal, or one once ",", "$", "€", "£" and
    // "%" are removed ("$1,234.50" -> 1234.5, "85%" -> 85). Spaces and tabs at either end
    // are ignored.
    static std::optional<double> numericValue(std::string_view text);
    // The whole text as a C-locale float literal: sign, digits, point, exponent, hex floats,
    // inf/infinity/nan in any case; nothing before or after.
    static std::optional<double> floatLiteral(std::string_view text);
    // The whole text as a 64-bit integer: optional "+" or "-", ASCII digits only.
    static std::optional<std::int64_t> integerValue(std::string_view text);
    // Whether `status` lies in "2xx", "404" or "200-299".
    static bool statusInRange(std::int64_t status, std::string_view range);

    // A value of `kind` built from a text (numbers read as float literals, 0 when they don't);
    // the structured kinds come out empty.
    static CardValue makeCardValue(const std::string &text, CardValueType kind);
    // Whether makeCardValue keeps what `text` says in a value of `kind`.
    static bool canHold(CardValueType kind, const std::string &text);
};

} // namespace quillpane
