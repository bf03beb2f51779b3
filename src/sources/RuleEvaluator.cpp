/*
 * Decides which display rule applies to a card and restyles the card to match. apply puts the
 * item's own rules ahead of the shared ones, sets the item's display text as itemValue, and
 * evaluate takes the first enabled rule whose conditions hold. Each condition reads one source
 * text and tests it with a text, regex, numeric or HTTP-status operator. The winning rule's
 * overrides are copied onto the card, and its value is rebuilt for the resulting kind, falling
 * back to text when that kind cannot hold it. Every number is parsed in the C locale, so a decimal
 * point is always '.'.
 */
#include "sources/RuleEvaluator.h"
#include "model/ConsoleLog.h"

#include "model/StatusLevel.h"
#include "model/Text.h"
#include "model/ValueText.h"
#include "model/ValueTextContext.h"

#include <cmath>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <cstdlib>
#include <iostream>
#include <limits>
#include <locale.h>
#include <memory>

namespace quillpane {

namespace {

// One C locale for the whole process, so float literals never follow the user's locale.
locale_t cLocale()
{
    // Created on first use and kept for the life of the process; if newlocale fails this is null,
    // and floatLiteral then treats every text as no number.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The caller owns statusText because the view returned for httpStatus points into it; for example,
// status 404 becomes the text "404". An absent source gives nullopt, and the condition then fails.
std::optional<std::string_view> sourceText(const SingleCondition &condition,
                                           const RuleEvaluationContext &context, std::string &statusText)
{
    const std::optional<std::string> *field = nullptr;
    switch (condition.source) {
    case ConditionSource::rawResponse:
        field = &context.rawResponse;
        break;
    case ConditionSource::extractedValue:
        field = &context.extractedValue;
        break;
    case ConditionSource::itemValue:
        field = &context.itemValue;
        break;
    case ConditionSource::httpStatus:
        if (!context.httpStatus)
            return std::nullopt;
        statusText = std::to_string(*context.httpStatus);
        return std::string_view(statusText);
    }
    if (!field || !*field)
        return std::nullopt;
    return std::string_view(**field);
}

// Only these operators have their two texts lowercased when a condition is not case sensitive;
// regex does its own folding, and the numeric and status operators compare numbers.
bool isTextOperator(ConditionOperator op)
{
    switch (op) {
    case ConditionOperator::contains:
    case ConditionOperator::notContains:
    case ConditionOperator::equals:
    case ConditionOperator::notEquals:
    case ConditionOperator::startsWith:
    case ConditionOperator::endsWith:
        return true;
    default:
        return false;
    }
}

// Containment, prefix and suffix are judged on the NFC forms, so canonically equivalent
// spellings (precomposed or combining accents) compare equal.
bool nfcContains(std::string_view text, std::string_view value)
{
    // An empty search value never counts as contained, so notContains is true for any text.
    // startsWith and endsWith have no such case: an empty value matches every text.
    if (value.empty())
        return false;
    return text::toNFC(text).find(text::toNFC(value)) != std::string::npos;
}

bool nfcStartsWith(std::string_view text, std::string_view value)
{
    return text::toNFC(text).starts_with(text::toNFC(value));
}

bool nfcEndsWith(std::string_view text, std::string_view value)
{
    return text::toNFC(text).ends_with(text::toNFC(value));
}

// The pattern is compiled again on each call. find looks for a match anywhere in the text, so "ok"
// matches "token"; anchors are needed for a whole-text match.
bool regexMatches(std::string_view text, const std::string &pattern, bool caseSensitive)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    const uint32_t flags = caseSensitive ? 0 : UREGEX_CASE_INSENSITIVE;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        flags, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        // A bad pattern is logged and makes the condition false rather than raising an error.
        printLine("RuleEvaluator: Invalid regex pattern '" + std::string(pattern) +
                  "': " + u_errorName(status) + " at offset " + std::to_string(parseError.offset));
        return false;
    }
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

// Both sides go through numericValue, so "$1,200" compares greater than "999". If either side is
// not a number, every operator here is false.
bool compareNumbers(std::string_view text, std::string_view value, ConditionOperator op)
{
    const auto lhs = RuleEvaluator::numericValue(text);
    const auto rhs = RuleEvaluator::numericValue(value);
    if (!lhs || !rhs)
        return false;
    // IEEE comparisons are false whenever a NaN is involved, as wanted.
    switch (op) {
    case ConditionOperator::greaterThan:
        return *lhs > *rhs;
    case ConditionOperator::lessThan:
        return *lhs < *rhs;
    case ConditionOperator::greaterOrEqual:
        return *lhs >= *rhs;
    case ConditionOperator::lessOrEqual:
        return *lhs <= *rhs;
    default:
        return false;
    }
}

// Drops each comma, dollar, euro, pound and percent sign wherever it appears, matching the
// multi-byte signs as whole UTF-8 sequences. For example, "$1,234.5%" becomes "1234.5".
std::string removeNumberDecorations(std::string_view s)
{
    static constexpr std::string_view decorations[] = { ",", "$", "\u20AC", "\u00A3", "%" };
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        bool skipped = false;
        for (std::string_view d : decorations) {
            if (s.substr(i).starts_with(d)) {
                i += d.size();
                skipped = true;
                break;
            }
        }
        if (!skipped)
            out.push_back(s[i++]);
    }
    return out;
}

} // namespace

// Rules are tried in order and the first match wins. An empty result has ruleMatched false and no
// overrides.
RuleEvaluationResult RuleEvaluator::evaluate(const std::vector<DisplayRule> &rules,
                                             const RuleEvaluationContext &context)
{
    for (const DisplayRule &rule : rules) {
        if (!rule.enabled || !conditionsHold(rule, context))
            continue;
        RuleEvaluationResult result;
        result.value = rule.action.overrideValue;
        result.icon = rule.action.overrideIcon;
        result.emoji = rule.action.overrideEmoji;
        result.color = rule.action.overrideColor;
        result.type = rule.action.overrideType;
        result.ruleMatched = true;
        return result;
    }
    return {};
}

// A rule with no conditions always holds. "all" stops at the first failing condition, and "any"
// stops at the first one that holds.
bool RuleEvaluator::conditionsHold(const DisplayRule &rule, const RuleEvaluationContext &context)
{
    if (rule.conditions.empty())
        return true;
    switch (rule.conditionMode) {
    case ConditionMode::all:
        for (const SingleCondition &condition : rule.conditions)
            if (!conditionHolds(condition, context))
                return false;
        return true;
    case ConditionMode::any:
        for (const SingleCondition &condition : rule.conditions)
            if (conditionHolds(condition, context))
                return true;
        return false;
    }
    return false;
}

bool RuleEvaluator::conditionHolds(const SingleCondition &condition, const RuleEvaluationContext &context)
{
    std::string statusText;
    const auto source = sourceText(condition, context, statusText);
    if (!source)
        return false;

    std::string_view text = *source;
    std::string_view value = condition.value;
    std::string lowerText;
    std::string lowerValue;
    // The lowered copies live in this scope because text and value become views into them.
    if (!condition.caseSensitive && isTextOperator(condition.op)) {
        lowerText = text::toLower(text);
        lowerValue = text::toLower(value);
        text = lowerText;
        value = lowerValue;
    }

    switch (condition.op) {
    case ConditionOperator::contains:
        return nfcContains(text, value);
    case ConditionOperator::notContains:
        return !nfcContains(text, value);
    case ConditionOperator::equals:
        return text::canonicallyEqual(text, value);
    case ConditionOperator::notEquals:
        return !text::canonicallyEqual(text, value);
    case ConditionOperator::startsWith:
        return nfcStartsWith(text, value);
    case ConditionOperator::endsWith:
        return nfcEndsWith(text, value);
    case ConditionOperator::matchesRegex:
        // The regex gets condition.value as written; case-insensitive matching comes from the
        // flag, not from lowering.
        return regexMatches(text, condition.value, condition.caseSensitive);
    // Blanks are trimmed first, so a text of only spaces counts as empty.
    case ConditionOperator::isEmpty:
        return text::trimBlanks(text).empty();
    case ConditionOperator::isNotEmpty:
        return !text::trimBlanks(text).empty();
    case ConditionOperator::greaterThan:
    case ConditionOperator::lessThan:
    case ConditionOperator::greaterOrEqual:
    case ConditionOperator::lessOrEqual:
        return compareNumbers(text, value, condition.op);
    case ConditionOperator::statusEquals:
    case ConditionOperator::statusNotEquals: {
        if (!context.httpStatus)
            return false;
        // The expected status is parsed strictly: an optional sign and digits only, with no
        // blanks, so "200 " is no status and the condition fails.
        const auto expected = integerValue(value);
        if (!expected)
            return false;
        // Comparing the match with whether the operator is statusEquals gives the negation for
        // statusNotEquals in the same expression.
        return (*context.httpStatus == *expected) == (condition.op == ConditionOperator::statusEquals);
    }
    case ConditionOperator::statusRange:
        return context.httpStatus && statusInRange(*context.httpStatus, value);
    case ConditionOperator::statusNotInRange:
        return context.httpStatus && !statusInRange(*context.httpStatus, value);
    }
    return false;
}

// Accepts only text that strtod_l consumes in full. For example, "12abc" leaves a remainder and
// "1e999" overflows to infinity, so both give nullopt.
std::optional<double> RuleEvaluator::floatLiteral(std::string_view text)
{
    // strtod skips leading whitespace and stops at the first byte it cannot use; both must
    // make the text no number.
    if (text.empty() || text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'))
        return std::nullopt;
    const locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return std::nullopt;
    // An embedded NUL stops strtod there, and the leftover then fails the end-of-text check.
    const std::string copy(text); // strtod needs a terminator; an inner NUL becomes a leftover
    char *end = nullptr;
    const double number = strtod_l(copy.c_str(), &end, locale);
    // "nan", "inf" and overflowing literals are no numbers: the text stays text.
    if (end != copy.c_str() + copy.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// A plain literal is tried first; only if that fails are the decorations removed. For example, "
// €1,299.00 " fails as it stands, becomes "1299.00" once cleaned, and gives 1299.
std::optional<double> RuleEvaluator::numericValue(std::string_view text)
{
    const std::string_view trimmed = text::trimBlanks(text);
    if (auto number = floatLiteral(trimmed))
        return number;
    const std::string cleaned = removeNumberDecorations(trimmed);
    return floatLiteral(text::trimBlanks(cleaned));
}

// Parses an optional sign and decimal digits with no blanks, and rejects anything outside the
// int64 range.
std::optional<std::int64_t> RuleEvaluator::integerValue(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulate toward the negative side, which holds one more value than the positive.
    std::int64_t result = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // This keeps result*10 - digit at or above the minimum. With result = -922337203685477580,
        // digit 8 reaches exactly INT64_MIN, while digit 9 gives a bound of -922337203685477579
        // and is rejected.
        if (result < (lowest + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (!negative) {
        // The positive text "9223372036854775808" accumulates to INT64_MIN, which has no positive
        // counterpart, so it is rejected.
        if (result == lowest)
            return std::nullopt;
        return -result;
    }
    return result;
}

// Accepts three forms, tried in this order: a class such as "2xx" or "2XX" (200 to 299), a single
// status, and "lo-hi". Only the class form is trimmed and lowercased.
bool RuleEvaluator::statusInRange(std::int64_t status, std::string_view range)
{
    const std::string lowered = text::toLower(range);
    const std::string_view pattern = text::trimBlanks(lowered);
    if (pattern.size() == 3 && pattern.ends_with("xx") && pattern[0] >= '0' && pattern[0] <= '9') {
        const std::int64_t hundreds = (pattern[0] - '0') * 100;
        return status >= hundreds && status <= hundreds + 99;
    }

    if (const auto single = integerValue(range))
        return status == *single;

    // The split is on every dash and skips empty pieces, so "200--299" still gives two pieces.
    // Blanks are kept, so in "200 - 299" neither piece is an integer and nothing matches.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= range.size()) {
        const std::size_t dash = range.find('-', start);
        const std::size_t stop = dash == std::string_view::npos ? range.size() : dash;
        if (stop > start)
            pieces.push_back(range.substr(start, stop - start));
        if (dash == std::string_view::npos)
            break;
        start = dash + 1;
    }
    if (pieces.size() != 2)
        return false;
    const auto lo = integerValue(pieces[0]);
    const auto hi = integerValue(pieces[1]);
    return lo && hi && status >= *lo && status <= *hi;
}

// Text-like kinds accept any text. The numeric kinds need a bare literal as floatLiteral reads it,
// with no trimming or decorations, so "$5" cannot stay a number. An array needs at least one
// parsable element.
bool RuleEvaluator::canHold(CardValueType kind, const std::string &text)
{
    switch (kind) {
    case CardValueType::text:
    case CardValueType::image:
    case CardValueType::message:
    case CardValueType::qrcode:
    case CardValueType::status:
    case CardValueType::link:
    case CardValueType::code:
        return true;
    case CardValueType::number:
    case CardValueType::progress:
    case CardValueType::timer:
    case CardValueType::gauge:
    case CardValueType::metricDelta:
        return floatLiteral(text).has_value();
    case CardValueType::array:
        return !makeCardValue(text, kind).get<CardValueType::array>().empty();
    default:
        return false; // the structured kinds are built empty from any text
    }
}

// For the numeric kinds, text that is no number becomes 0. The structured kinds ignore the text
// and get their default value.
CardValue RuleEvaluator::makeCardValue(const std::string &text, CardValueType kind)
{
    const auto number = [&] {
        return floatLiteral(text).value_or(0);
    };
    switch (kind) {
    case CardValueType::text:
        return CardValue::text(text);
    case CardValueType::image:
        return CardValue::image(text);
    case CardValueType::message:
        return CardValue::message(text);
    case CardValueType::qrcode:
        return CardValue::qrcode(text);
    case CardValueType::number:
        return CardValue::number(number());
    case CardValueType::progress:
        return CardValue::progress(number());
    case CardValueType::array: {
        // Splits on commas, trims each piece and drops any piece that is not a number. For
        // example, "1, x, 3" gives [1, 3].
        std::vector<double> numbers;
        std::string_view rest = text;
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            if (!piece.empty())
                if (auto n = floatLiteral(text::trimBlanks(piece)))
                    numbers.push_back(*n);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        return CardValue::array(std::move(numbers));
    }
    case CardValueType::status:
        return CardValue::status(text, statusLevelFromKeyword(text));
    case CardValueType::timer: {
        TimerData timer;
        timer.target = number();
        return CardValue::timer(std::move(timer));
    }
    case CardValueType::gauge: {
        GaugeData gauge;
        gauge.value = number();
        return CardValue::gauge(std::move(gauge));
    }
    case CardValueType::metricDelta: {
        MetricDeltaData delta;
        delta.current = number();
        return CardValue::metricDelta(std::move(delta));
    }
    case CardValueType::link: {
        LinkData link;
        link.url = text;
        return CardValue::link(std::move(link));
    }
    case CardValueType::code: {
        CodeData code;
        code.source = text;
        return CardValue::code(std::move(code));
    }
    case CardValueType::map:
    case CardValueType::list:
    case CardValueType::log:
    case CardValueType::checklist:
    case CardValueType::statusGroup:
    case CardValueType::avatarGroup:
    case CardValueType::table:
    case CardValueType::pipeline:
    case CardValueType::menu:
    case CardValueType::stages:
        return CardValue::defaultFor(kind);
    }
    // Reached only for a kind that none of the cases above names.
    return CardValue::text(text);
}

CardData RuleEvaluator::apply(const CardData &item, const std::vector<DisplayRule> &rules,
                              const RuleEvaluationContext &context)
{
    // Uses whatever ValueTextContext is current for turning the item's value into text.
    return apply(item, rules, context, ValueTextContext::current());
}

CardData RuleEvaluator::apply(const CardData &item, const std::vector<DisplayRule> &rules,
                              const RuleEvaluationContext &context, const ValueTextContext &textContext)
{
    // Conditions on itemValue see the value as it is displayed, and a type-only override rebuilds
    // the value from this same text.
    const std::string itemText = displayText(item.value, textContext);

    // The item's own rules come first, so they take precedence over the shared list.
    std::vector<DisplayRule> allRules;
    if (item.rules) {
        allRules.reserve(item.rules->size() + rules.size());
        allRules = *item.rules;
    }
    allRules.insert(allRules.end(), rules.begin(), rules.end());

    RuleEvaluationContext itemContext = context;
    itemContext.itemValue = itemText;

    const RuleEvaluationResult result = evaluate(allRules, itemContext);
    if (!result.ruleMatched)
        return item;

    // Everything not overridden is kept, the menu-bar texts, sparkline, diff and image
    // included: a mere recolour must not lose the item's data.
    CardData restyled = item;
    restyled.type = result.type.value_or(item.type);
    // "Auto" keeps the item's kind only when that kind can hold the new value: "SLOW" on a
    // number would otherwise read as 0, and on a list as an empty list.
    if (result.value && !result.type && !canHold(item.type, *result.value))
        restyled.type = CardValueType::text;
    // The value is built for the final kind. For example, if a number item gets the value "SLOW"
    // with no type, canHold fails, the kind becomes text, and the card shows "SLOW" rather than 0.
    if (result.value)
        restyled.value = makeCardValue(*result.value, restyled.type);
    else if (result.type)
        restyled.value = makeCardValue(itemText, restyled.type);
    if (result.icon)
        restyled.icon = result.icon;
    if (result.emoji)
        restyled.emoji = result.emoji;
    if (result.color)
        restyled.color = result.color;
    return restyled;
}

} // namespace quillpane
