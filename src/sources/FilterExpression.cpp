/*
 * Converts comparison operators to and from their text, builds filter values and expression nodes
 * through named factories, and compares trees. Binary and Not nodes own their children through lhs
 * and rhs. The destructor walks the left spine in a loop, so long chains do not recurse deeply.
 */
#include "sources/FilterExpression.h"

#include <utility>

namespace quillpane {

// Only exact text matches: " ==" or "=" gives no value.
std::optional<ComparisonOp> comparisonOpFromRaw(std::string_view raw)
{
    if (raw == "==")
        return ComparisonOp::Eq;
    if (raw == "!=")
        return ComparisonOp::Ne;
    if (raw == "<")
        return ComparisonOp::Lt;
    if (raw == "<=")
        return ComparisonOp::Le;
    if (raw == ">")
        return ComparisonOp::Gt;
    if (raw == ">=")
        return ComparisonOp::Ge;
    return std::nullopt;
}

// Inverse of comparisonOpFromRaw for every enumerator; a value outside them falls back to "==".
std::string_view rawValue(ComparisonOp op)
{
    switch (op) {
    case ComparisonOp::Eq:
        return "==";
    case ComparisonOp::Ne:
        return "!=";
    case ComparisonOp::Lt:
        return "<";
    case ComparisonOp::Le:
        return "<=";
    case ComparisonOp::Gt:
        return ">";
    case ComparisonOp::Ge:
        return ">=";
    }
    return "==";
}

FilterValue FilterValue::makePath(std::vector<JSONPathToken> tokens)
{
    FilterValue v;
    v.kind = Kind::Path;
    v.path = std::move(tokens);
    return v;
}

FilterValue FilterValue::makeString(std::string s)
{
    FilterValue v;
    v.kind = Kind::String;
    v.string = std::move(s);
    return v;
}

FilterValue FilterValue::makeNumber(double d)
{
    FilterValue v;
    v.kind = Kind::Number;
    v.number = d;
    return v;
}

FilterValue FilterValue::makeBool(bool b)
{
    FilterValue v;
    v.kind = Kind::Bool;
    v.boolean = b;
    return v;
}

// Each step detaches a node's left child before destroying the node, so that node's destructor
// sees an empty lhs and frees only its right side. Example: for ((a && b) && c) && d, the loop
// frees the nodes (.. && c), (a && b) and a one after another.
FilterExpression::~FilterExpression()
{
    // A filter with thousands of "&&" terms is a left-leaning chain that deep; free it in a loop.
    std::unique_ptr<FilterExpression> next = std::move(lhs);
    while (next) {
        std::unique_ptr<FilterExpression> after = std::move(next->lhs);
        next.reset();
        next = std::move(after);
    }
}

FilterExpression FilterExpression::exists(std::vector<JSONPathToken> path)
{
    FilterExpression e;
    e.kind = Kind::Exists;
    e.path = std::move(path);
    return e;
}

FilterExpression FilterExpression::comparison(FilterValue left, ComparisonOp op, FilterValue right)
{
    FilterExpression e;
    e.kind = Kind::Comparison;
    e.left = std::move(left);
    e.op = op;
    e.right = std::move(right);
    return e;
}

// Moves both operands to the heap, so the new node owns them.
static FilterExpression binary(FilterExpression::Kind kind, FilterExpression a, FilterExpression b)
{
    FilterExpression e;
    e.kind = kind;
    e.lhs = std::make_unique<FilterExpression>(std::move(a));
    e.rhs = std::make_unique<FilterExpression>(std::move(b));
    return e;
}

FilterExpression FilterExpression::makeAnd(FilterExpression a, FilterExpression b)
{
    return binary(Kind::And, std::move(a), std::move(b));
}

FilterExpression FilterExpression::makeOr(FilterExpression a, FilterExpression b)
{
    return binary(Kind::Or, std::move(a), std::move(b));
}

FilterExpression FilterExpression::makeNot(FilterExpression inner)
{
    FilterExpression e;
    e.kind = Kind::Not;
    e.lhs = std::make_unique<FilterExpression>(std::move(inner));
    return e;
}

// Compares only the fields the kind uses, so leftover fields never affect equality. The binary and
// Not cases dereference children as the factories set them.
bool FilterExpression::operator==(const FilterExpression &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Exists:
        return path == other.path;
    case Kind::Comparison:
        return left == other.left && op == other.op && right == other.right;
    case Kind::And:
    case Kind::Or:
        return *lhs == *other.lhs && *rhs == *other.rhs;
    case Kind::Not:
        return *lhs == *other.lhs;
    }
    return false;
}

} // namespace quillpane
