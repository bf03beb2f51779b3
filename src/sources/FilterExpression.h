#pragma once

// The parsed form of a JSONPath filter such as @.price < 10 && !@.hidden.

#include "sources/JSONPathToken.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

enum class ComparisonOp { Eq, Ne, Lt, Le, Gt, Ge };

// "==", "!=", "<", "<=", ">", ">="; any other text gives no value.
std::optional<ComparisonOp> comparisonOpFromRaw(std::string_view raw);
std::string_view rawValue(ComparisonOp op);

struct FilterValue
{
    enum class Kind { Path, String, Number, Bool, Null };

    Kind kind = Kind::Null;
    std::vector<JSONPathToken> path; // an "@" path; always begins with root
    std::string string;
    double number = 0;
    bool boolean = false;

    static FilterValue makePath(std::vector<JSONPathToken> tokens);
    static FilterValue makeString(std::string s);
    static FilterValue makeNumber(double d);
    static FilterValue makeBool(bool b);
    static FilterValue makeNull() { return {}; }

    bool operator==(const FilterValue &) const = default;
};

// A node of the filter tree. And/Or use `lhs` and `rhs`, Not uses `lhs`. Long "&&"/"||"
// chains nest to the left; the destructor unlinks them without recursing along that side.
struct FilterExpression
{
    enum class Kind { Exists, Comparison, And, Or, Not };

    Kind kind = Kind::Exists;
    std::vector<JSONPathToken> path; // Exists
    FilterValue left; // Comparison
    ComparisonOp op = ComparisonOp::Eq;
    FilterValue right;
    std::unique_ptr<FilterExpression> lhs;
    std::unique_ptr<FilterExpression> rhs;

    FilterExpression() = default;
    FilterExpression(FilterExpression &&) = default;
    FilterExpression &operator=(FilterExpression &&) = default;
    ~FilterExpression();

    static FilterExpression exists(std::vector<JSONPathToken> path);
    static FilterExpression comparison(FilterValue left, ComparisonOp op, FilterValue right);
    static FilterExpression makeAnd(FilterExpression a, FilterExpression b);
    static FilterExpression makeOr(FilterExpression a, FilterExpression b);
    static FilterExpression makeNot(FilterExpression e);

    bool operator==(const FilterExpression &other) const;
};

} // namespace quillpane
