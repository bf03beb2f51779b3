/*
 * Tests JSONPathParser in two roles. tokenizeJSONPath turns a whole path into JSONPathToken
 * values: root, property, index, slice, union, wildcard, recursive descent and raw filter text.
 * parseFilterExpression turns filter text into a FilterExpression tree of and, or, not,
 * comparisons and existence tests. The helpers build expected token lists and catch JSONPathError,
 * so failures compare by their description text. Further tests cover the cursor calls match, peek
 * and advance, the payload accessors of errors, the kMaxFilterNesting cap, and the mapping between
 * ComparisonOp and its raw operator text.
 */
#include "sources/FilterExpression.h"
#include "sources/JSONPathError.h"
#include "sources/JSONPathParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

using T = JSONPathToken;
using Tokens = std::vector<JSONPathToken>;

Tokens tokenize(const std::string &path)
{
    return JSONPathParser(path).tokenizeJSONPath();
}

std::string tokenizeError(const std::string &path)
{
    try {
        tokenize(path);
    } catch (const JSONPathError &e) {
        return e.errorDescription();
    }
    return "(no error)";
}

FilterExpression parseFilter(const std::string &text)
{
    return JSONPathParser(text).parseFilterExpression();
}

// Also asserts that the error kind is InvalidFilter, so every malformed filter must be reported as
// a filter error rather than a path syntax error.
std::string filterError(const std::string &text)
{
    try {
        parseFilter(text);
    } catch (const JSONPathError &e) {
        EXPECT_EQ(e.kind(), JSONPathError::Kind::InvalidFilter) << text;
        return e.errorDescription();
    }
    return "(no error)";
}

// Builds a root token followed by one property token per name. A filter's "@" also becomes
// T::root(), as the "@" case below shows, so these lists serve as filter paths too.
Tokens at(std::vector<std::string> names)
{
    Tokens out { T::root() };
    for (auto &n : names)
        out.push_back(T::property(n));
    return out;
}

// Wraps such a token list as a path operand for comparisons.
FilterValue path(std::vector<std::string> names)
{
    return FilterValue::makePath(at(std::move(names)));
}

} // namespace

TEST(JSONPathParser, TokenizesPaths)
{
    using U = UnionElement;
    // "$.123" stays a property name rather than an index. A bracket holding one quoted name gives
    // the same single property token as the dot form. A trailing comma after quoted names is
    // accepted, while "$[0,]" is rejected. Filter text is kept raw, without its outer "?(" and
    // ")".
    const std::vector<std::pair<std::string, Tokens>> cases = {
        { "$", { T::root() } },
        { "$.data.value", at({ "data", "value" }) },
        { "$.user-name", at({ "user-name" }) },
        { "$.123", at({ "123" }) },
        { "$.café.日本_1", at({ "café", "日本_1" }) },
        // A combining accent belongs to the letter before it.
        { "$.cafe\u0301", at({ "cafe\u0301" }) },
        { "$..[0]", { T::root(), T::recursiveDescent(), T::makeIndex(0) } },
        { "$..name", { T::root(), T::recursiveDescent(), T::property("name") } },
        { "$..[*]", { T::root(), T::recursiveDescent(), T::wildcard() } },
        { "$['a']", at({ "a" }) },
        { "$[ \"a b\" ]", at({ "a b" }) },
        { "$['a', 'b',]", { T::root(), T::unionOf({ U::makeProperty("a"), U::makeProperty("b") }) } },
        { "$['it\\'s']", at({ "it's" }) },
        { "$[\"x'y\\\\\"]", at({ "x'y\\" }) },
        { "$[ -1 ]", { T::root(), T::makeIndex(-1) } },
        { "$[0, 2 ,4]", { T::root(), T::unionOf({ U::makeIndex(0), U::makeIndex(2), U::makeIndex(4) }) } },
        { "$[1:]", { T::root(), T::slice(1, std::nullopt, std::nullopt) } },
        { "$[:2]", { T::root(), T::slice(std::nullopt, 2, std::nullopt) } },
        { "$[::-1]", { T::root(), T::slice(std::nullopt, std::nullopt, -1) } },
        { "$[0:10:2]", { T::root(), T::slice(0, 10, 2) } },
        { "$[ 1 : -1 : ]", { T::root(), T::slice(1, -1, std::nullopt) } },
        { "$[::0]", { T::root(), T::slice(std::nullopt, std::nullopt, 0) } },
        { "$[ * ]", { T::root(), T::wildcard() } },
        { "$[?(@.price < 10)]", { T::root(), T::filter("@.price < 10") } },
        { "$.a[?((@.x) && @.y == '()')]",
          { T::root(), T::property("a"), T::filter("(@.x) && @.y == '()'") } },
        // Filter texts are read only when applied.
        { "$[?(#)]", { T::root(), T::filter("#") } },
    };
    // The streamed path names the failing row.
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(tokenize(text), expected) << text;
    }
}

TEST(JSONPathParser, RejectsMalformedPathsWithPositions)
{
    // Positions count characters, not UTF-8 bytes: in "$.日本 x" the space is at 4. Errors about the
    // path ending early carry no position prefix. The "(" inside quotes is still counted, so depth
    // never returns to zero and the error lands at the end, position 16. The twenty-digit index
    // does not fit a 64-bit integer, so it is reported as an invalid number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "", "Invalid JSONPath at position 0: JSONPath must start with '$'" },
        { " $.a", "Invalid JSONPath at position 0: JSONPath must start with '$'" },
        { "$.a b", "Invalid JSONPath at position 3: Unexpected character ' '" },
        { "$.a.b!", "Invalid JSONPath at position 5: Unexpected character '!'" },
        { "$.日本 x", "Invalid JSONPath at position 4: Unexpected character ' '" },
        { "$.*", "Unexpected end of path after '.'" },
        { "$.", "Unexpected end of path after '.'" },
        { "$..", "Unexpected end of path after '..'" },
        { "$...", "Unexpected end of path after '..'" },
        { "$..*", "Unexpected end of path after '..'" },
        { "$[", "Unexpected end of path after '['" },
        { "$[  ", "Unexpected end of path after '['" },
        { "$['a", "Invalid JSONPath at position 4: Unterminated string" },
        { "$['a\\", "Invalid JSONPath at position 5: Unterminated string" },
        { "$['a' 'b']", "Invalid JSONPath at position 6: Expected ']'" },
        { "$['a'\"b\"]", "Invalid JSONPath at position 5: Expected ']'" },
        { "$[1.5]", "Invalid JSONPath at position 3: Expected ']'" },
        { "$[-]", "Invalid JSONPath at position 3: Invalid number '-'" },
        { "$[1 2]", "Invalid JSONPath at position 4: Expected ']'" },
        { "$[0,]", "Invalid JSONPath at position 4: Invalid number ''" },
        { "$[0, 'a']", "Invalid JSONPath at position 5: Invalid number ''" },
        { "$[99999999999999999999]",
          "Invalid JSONPath at position 22: Invalid number '99999999999999999999'" },
        // Numeric in Unicode terms, but only ASCII digits convert.
        { "$[\u0663]", "Invalid JSONPath at position 3: Invalid number '\u0663'" },
        { "$[1:2:3:]", "Invalid JSONPath at position 7: Expected ']'" },
        { "$[a]", "Invalid JSONPath at position 2: Invalid bracket expression" },
        { "$[*", "Invalid JSONPath at position 3: Expected ']' after '*'" },
        { "$[?@.a]", "Invalid JSONPath at position 3: Expected '(' after '?'" },
        { "$[?(@.a == '(')]", "Invalid JSONPath at position 16: Unmatched parentheses" },
        { "$[?(@.a)x]", "Invalid JSONPath at position 8: Expected ']' after filter expression" },
    };
    // Each row pairs a path with the exact description expected.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(tokenizeError(text), expected) << text;
}

// what() joins the kind's prefix, the position and the text into the same string that
// errorDescription returns.
TEST(JSONPathParser, ErrorsCarryTheirPayloads)
{
    try {
        tokenize("$.a b");
        FAIL();
    } catch (const JSONPathError &e) {
        EXPECT_EQ(e.kind(), JSONPathError::Kind::InvalidSyntax);
        EXPECT_EQ(e.position(), 3);
        EXPECT_EQ(e.text(), "Unexpected character ' '");
        EXPECT_STREQ(e.what(), "Invalid JSONPath at position 3: Unexpected character ' '");
    }
    // These factories build errors that have fixed descriptions and no position.
    EXPECT_EQ(JSONPathError::evaluationTimeout().errorDescription(), "JSONPath evaluation timed out");
    EXPECT_EQ(JSONPathError::recursionLimitExceeded(100).errorDescription(),
              "Recursion limit exceeded (100 levels)");
}

// match compares a multi-character literal and advances only on a full match. "==" fails at the
// second character and leaves the position at 0.
TEST(JSONPathParser, CursorMatchMovesNothingOnMismatch)
{
    JSONPathParser p("=!x");
    EXPECT_FALSE(p.match("=="));
    EXPECT_EQ(p.position(), 0u);
    EXPECT_TRUE(p.match("=!"));
    EXPECT_EQ(p.position(), 2u);
    EXPECT_EQ(p.peek(), "x");
    // The first advance consumes 'x'. The second happens at the end and leaves the position at 3,
    // after which peek returns an empty string.
    p.advance();
    p.advance();
    EXPECT_TRUE(p.atEnd());
    EXPECT_EQ(p.position(), 3u);
    EXPECT_EQ(p.peek(), "");
}

// && binds tighter than ||, and ! applies to the next primary. A bare path becomes an existence
// test, and a literal may stand on the left of the operator.
TEST(JSONPathParser, ParsesFilterExpressions)
{
    using F = FilterExpression;
    using V = FilterValue;
    const auto eq = ComparisonOp::Eq;

    EXPECT_EQ(parseFilter("@.a == 1 && @.b == 2 || !@.c"),
              F::makeOr(F::makeAnd(F::comparison(path({ "a" }), eq, V::makeNumber(1)),
                                   F::comparison(path({ "b" }), eq, V::makeNumber(2))),
                        F::makeNot(F::exists(at({ "c" })))));
    EXPECT_EQ(parseFilter("@.a || @.b && @.c"),
              F::makeOr(F::exists(at({ "a" })), F::makeAnd(F::exists(at({ "b" })), F::exists(at({ "c" })))));
    EXPECT_EQ(parseFilter(" ( @.a || @.b ) && !!@.c "),
              F::makeAnd(F::makeOr(F::exists(at({ "a" })), F::exists(at({ "b" }))),
                         F::makeNot(F::makeNot(F::exists(at({ "c" }))))));
    EXPECT_EQ(parseFilter("@.a >= -2.5"),
              F::comparison(path({ "a" }), ComparisonOp::Ge, V::makeNumber(-2.5)));
    // An unterminated quoted string in a filter is accepted up to the end of the text.
    EXPECT_EQ(parseFilter("@.a == 'x"), F::comparison(path({ "a" }), eq, V::makeString("x")));
    EXPECT_EQ(parseFilter("@.a != \"it\\\"s\""),
              F::comparison(path({ "a" }), ComparisonOp::Ne, V::makeString("it\"s")));
    EXPECT_EQ(parseFilter("null != @.a"), F::comparison(V::makeNull(), ComparisonOp::Ne, path({ "a" })));
    EXPECT_EQ(parseFilter("@.f==true"), F::comparison(path({ "f" }), eq, V::makeBool(true)));
    EXPECT_EQ(parseFilter("@.f<false"), F::comparison(path({ "f" }), ComparisonOp::Lt, V::makeBool(false)));
    // A trailing dot is allowed in a number, so "3." reads as 3.
    EXPECT_EQ(parseFilter("@.n <= 3."), F::comparison(path({ "n" }), ComparisonOp::Le, V::makeNumber(3)));
    EXPECT_EQ(parseFilter("@"), F::exists({ T::root() }));
    // An empty name adds nothing, so @..a reads as @.a; "-" is no name character here.
    EXPECT_EQ(parseFilter("@..a"), F::exists(at({ "a" })));
    // Bracket steps inside a filter accept spaces around a quoted name, and negative indexes.
    EXPECT_EQ(parseFilter("@[ 'k' ][-1].b"),
              F::exists({ T::root(), T::property("k"), T::makeIndex(-1), T::property("b") }));
}

TEST(JSONPathParser, RejectsMalformedFilters)
{
    // Each row must fail with an InvalidFilter error whose description matches exactly.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "@.n == 1.2.3", "Invalid filter expression: Invalid number '1.2.3'" },
        { "@.n == -", "Invalid filter expression: Invalid number '-'" },
        { "5", "Invalid filter expression: Expected comparison or path expression" },
        { "'x'", "Invalid filter expression: Expected comparison or path expression" },
        { "#", "Invalid filter expression: Unexpected character '#' in filter" },
        { "(@.a", "Invalid filter expression: Expected ')' at position 4" },
        { "", "Invalid filter expression: Unexpected end of filter" },
        { "@.a ==  ", "Invalid filter expression: Unexpected end of filter" },
        { "@.a && ", "Invalid filter expression: Unexpected end of filter" },
        { "@.a = 1", "Invalid filter expression: Unexpected character '=' in filter" },
        { "@[x]", "Invalid filter expression: Invalid bracket expression in filter" },
        { "@[0", "Invalid filter expression: Expected ']'" },
        { "@['a' x]", "Invalid filter expression: Expected ']'" },
        { "@[1.5]", "Invalid filter expression: Expected ']'" },
        { "@[-]", "Invalid filter expression: Invalid number '-'" },
        // Left-over text is rejected rather than silently ignored.
        { "@.my-key == 1", "Invalid filter expression: Unexpected character '-' in filter" },
        { "@.a == 1 @.b", "Invalid filter expression: Unexpected character '@' in filter" },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(filterError(text), expected) << text;
}

// The cap counts both "(" and "!". Inputs far past it, like 100000 of either, are refused with the
// same message.
TEST(JSONPathParser, BoundsFilterNesting)
{
    // The message below names 64, the value this constant is expected to hold.
    const int limit = JSONPathParser::kMaxFilterNesting;
    const auto nested = [](int n) {
        return std::string(n, '(') + "@.a" + std::string(n, ')');
    };
    EXPECT_NO_THROW(parseFilter(nested(limit)));
    // One level past the cap is rejected.
    EXPECT_EQ(filterError(nested(limit + 1)), "Invalid filter expression: Nested deeper than 64 levels");
    EXPECT_NO_THROW(parseFilter(std::string(limit, '!') + "@.a"));
    EXPECT_EQ(filterError(std::string(100000, '!') + "@.a"),
              "Invalid filter expression: Nested deeper than 64 levels");
    EXPECT_EQ(filterError(std::string(100000, '(')),
              "Invalid filter expression: Nested deeper than 64 levels");
}

// Every operator's raw text maps back to that same operator. Any text that is not exactly one of
// them, such as "=" or "=<", yields nullopt.
TEST(JSONPathParser, ComparisonOpsFromRawText)
{
    for (ComparisonOp op : { ComparisonOp::Eq, ComparisonOp::Ne, ComparisonOp::Lt, ComparisonOp::Le,
                             ComparisonOp::Gt, ComparisonOp::Ge })
        EXPECT_EQ(comparisonOpFromRaw(rawValue(op)), op);
    EXPECT_EQ(comparisonOpFromRaw("="), std::nullopt);
    EXPECT_EQ(comparisonOpFromRaw("=<"), std::nullopt);
}
