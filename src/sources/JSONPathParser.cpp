/*
 * Turns JSONPath text into tokens and filter text into FilterExpression trees. The cursor walks
 * grapheme clusters, not bytes: m_bounds holds byte offsets of cluster starts plus a final end
 * offset, m_position indexes clusters, and error positions count clusters. tokenizeJSONPath reads
 * "$", dot names, ".." and bracket forms, and keeps each filter body as raw text.
 * parseFilterExpression parses such text, usually in a parser built on that text alone, by
 * recursive descent from "||" down through "&&", "!", parentheses and comparisons, with
 * kMaxFilterNesting bounding the depth.
 */
#include "sources/JSONPathParser.h"

#include "model/Text.h"
#include "sources/JSONPathError.h"

#include <unicode/utf8.h>

#include <charconv>
#include <utility>

namespace quillpane {

namespace {

// The character is a whole grapheme cluster as returned by peek, empty at the end.
std::string unexpectedCharacter(std::string_view c)
{
    return "Unexpected character '" + std::string(c) + "'";
}

// The whole text must be consumed; overflow, a lone "-" or any stray character gives nullopt.
std::optional<std::int64_t> toInt64(const std::string &text)
{
    std::int64_t value = 0;
    const char *first = text.data();
    const char *last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || text.empty())
        return std::nullopt;
    return value;
}

std::optional<double> toDouble(const std::string &text)
{
    // Plain decimals only: no exponent, no sign but a leading "-".
    for (char c : text)
        if (!(c == '-' || c == '.' || (c >= '0' && c <= '9')))
            return std::nullopt;
    double value = 0;
    const char *first = text.data();
    const char *last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    // Parsing must reach the end, so a second point such as "1.2.3" is rejected.
    if (ec != std::errc() || ptr != last || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

// m_bounds is computed from the moved-in m_text, which requires m_text to be initialized first.
JSONPathParser::JSONPathParser(std::string text)
    : m_text(std::move(text))
    , m_bounds(text::graphemeBoundaries(m_text))
{
}

// ---- cursor -------------------------------------------------------------------------------

std::string_view JSONPathParser::peek() const
{
    // Yields one whole cluster, possibly several bytes and code points, or an empty view at the
    // end.
    if (atEnd())
        return {};
    const std::size_t begin = m_bounds[m_position];
    return std::string_view(m_text).substr(begin, m_bounds[m_position + 1] - begin);
}

void JSONPathParser::advance()
{
    if (!atEnd())
        ++m_position;
}

bool JSONPathParser::match(std::string_view literal)
{
    // The literal is ASCII, so each of its bytes must be one whole character of the text.
    if (m_position + literal.size() >= m_bounds.size())
        return false;
    for (std::size_t k = 0; k < literal.size(); ++k) {
        const std::size_t begin = m_bounds[m_position + k];
        // A cluster wider than one byte never matches, so "=" followed by a combining mark is not
        // read as "=".
        if (m_bounds[m_position + k + 1] - begin != 1 || m_text[begin] != literal[k])
            return false;
    }
    // Each matched character is one cluster, so the position moves by the literal's length.
    m_position += literal.size();
    return true;
}

void JSONPathParser::skipWhitespace()
{
    // Whitespace is judged on the first code point of each cluster.
    while (!atEnd() && text::isWhitespace(peekCodePoint()))
        advance();
}

bool JSONPathParser::peekIs(char c) const
{
    std::string_view p = peek();
    // Only a single-byte cluster can equal an ASCII character.
    return p.size() == 1 && p[0] == c;
}

bool JSONPathParser::peekIsQuote() const
{
    return peekIs('\'') || peekIs('"');
}

char32_t JSONPathParser::peekCodePoint() const
{
    std::string_view p = peek();
    if (p.empty())
        return 0;
    int32_t i = 0;
    UChar32 c = 0;
    // Decodes only the first code point of the cluster; ill-formed UTF-8 gives U+FFFD and the end
    // gives 0.
    U8_NEXT(reinterpret_cast<const uint8_t *>(p.data()), i, static_cast<int32_t>(p.size()), c);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool JSONPathParser::peekIsNumeric() const
{
    return !atEnd() && text::isNumeric(peekCodePoint());
}

bool JSONPathParser::peekIsNameChar(bool allowHyphen) const
{
    if (atEnd())
        return false;
    // Hyphens are name characters only where the caller allows them: in path names but not in
    // filter paths.
    if (peekIs('_') || (allowHyphen && peekIs('-')))
        return true;
    const char32_t c = peekCodePoint();
    // A letter or digit followed by combining marks counts as one name character.
    return text::isLetter(c) || text::isNumeric(c);
}

// ---- paths --------------------------------------------------------------------------------

std::vector<JSONPathToken> JSONPathParser::tokenizeJSONPath()
{
    // The text must begin with "$" at once; the error names position 0.
    if (!match("$"))
        throw JSONPathError::invalidSyntax(0, "JSONPath must start with '$'");
    std::vector<JSONPathToken> tokens { JSONPathToken::root() };
    while (!atEnd()) {
        // ".." is tried before "." so "$..a" is not read as an empty name.
        if (match("..")) {
            tokens.push_back(JSONPathToken::recursiveDescent());
            // "$..[0]" leaves the bracket for the next turn of the loop, which adds it after the
            // descent token.
            if (peekIs('['))
                continue;
            std::string name = readName(true);
            if (name.empty())
                throw JSONPathError::unexpectedEnd("..");
            tokens.push_back(JSONPathToken::property(std::move(name)));
        } else if (match(".")) {
            std::string name = readName(true);
            if (name.empty())
                throw JSONPathError::unexpectedEnd(".");
            tokens.push_back(JSONPathToken::property(std::move(name)));
        } else if (match("[")) {
            // Example "$.store..price[0]" gives Root, Property store, RecursiveDescent, Property
            // price, Index 0.
            tokens.push_back(readBracket());
        } else {
            // Whitespace is not skipped between steps, so "$ .a" fails here.
            throw JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position),
                                               unexpectedCharacter(peek()));
        }
    }
    return tokens;
}

std::string JSONPathParser::readName(bool allowHyphen)
{
    std::string name;
    // Stops at the first non-name character; an empty result tells callers no name followed.
    while (peekIsNameChar(allowHyphen)) {
        name += peek();
        advance();
    }
    return name;
}

JSONPathToken JSONPathParser::readBracket()
{
    // The error takes the cursor position at the moment it is built.
    auto fail = [this](const char *message) {
        return JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position), message);
    };
    skipWhitespace();
    if (atEnd())
        throw JSONPathError::unexpectedEnd("[");
    if (peekIs('?')) {
        advance();
        // "?(" must be adjacent, and the "]" must follow the closing parenthesis directly, with no
        // whitespace between.
        if (!match("("))
            throw fail("Expected '(' after '?'");
        std::string filterText = readFilterText();
        if (!match("]"))
            throw fail("Expected ']' after filter expression");
        return JSONPathToken::filter(std::move(filterText));
    }
    if (peekIs('*')) {
        advance();
        skipWhitespace();
        if (!match("]"))
            throw fail("Expected ']' after '*'");
        return JSONPathToken::wildcard();
    }
    if (peekIsQuote()) {
        std::vector<std::string> names = readQuotedNames();
        skipWhitespace();
        if (!match("]"))
            throw fail("Expected ']'");
        // One quoted name is a plain property; several make a union of properties.
        if (names.size() == 1)
            return JSONPathToken::property(std::move(names.front()));
        std::vector<UnionElement> elements;
        for (std::string &n : names)
            elements.push_back(UnionElement::makeProperty(std::move(n)));
        return JSONPathToken::unionOf(std::move(elements));
    }
    // Example [-1] gives an index, [0,2] a union of indexes, [1:3] a slice.
    if (peekIs('-') || peekIsNumeric()) {
        const std::int64_t first = readPathInteger();
        skipWhitespace();
        if (peekIs(':'))
            return readSlice(first);
        if (peekIs(',')) {
            std::vector<UnionElement> elements { UnionElement::makeIndex(first) };
            // Names and indexes can't be mixed: after an index only further indexes are read.
            while (match(",")) {
                skipWhitespace();
                elements.push_back(UnionElement::makeIndex(readPathInteger()));
                skipWhitespace();
            }
            if (!match("]"))
                throw fail("Expected ']'");
            return JSONPathToken::unionOf(std::move(elements));
        }
        if (!match("]"))
            throw fail("Expected ']'");
        return JSONPathToken::makeIndex(first);
    }
    // A slice with no start, such as [:2] or [::-1].
    if (peekIs(':'))
        return readSlice(std::nullopt);
    throw fail("Invalid bracket expression");
}

std::vector<std::string> JSONPathParser::readQuotedNames()
{
    std::vector<std::string> names;
    while (peekIsQuote()) {
        // The closing quote must be the same cluster as the opening one.
        const std::string quote(peek());
        advance();
        std::string name;
        for (;;) {
            if (atEnd())
                throw JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position),
                                                   "Unterminated string");
            if (peek() == quote) {
                advance();
                break;
            }
            // A backslash makes the next cluster literal, so \' keeps a quote and \n yields a
            // plain "n".
            if (peekIs('\\')) {
                advance();
                if (atEnd())
                    throw JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position),
                                                       "Unterminated string");
            }
            name += peek();
            advance();
        }
        names.push_back(std::move(name));
        skipWhitespace();
        // A comma followed by anything but a quote ends the list, and the caller's "]" check then
        // fails.
        if (!match(","))
            break;
        skipWhitespace();
    }
    return names;
}

std::string JSONPathParser::readIntegerText()
{
    std::string digits;
    if (peekIs('-')) {
        digits += '-';
        advance();
    }
    // text::isNumeric may accept non-ASCII digits, which std::from_chars then rejects as an
    // invalid number.
    while (peekIsNumeric()) {
        digits += peek();
        advance();
    }
    return digits;
}

std::int64_t JSONPathParser::readPathInteger()
{
    const std::string digits = readIntegerText();
    std::optional<std::int64_t> value = toInt64(digits);
    // A lone "-" or a value beyond 64 bits fails here; the position is just after the digits read.
    if (!value)
        throw JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position),
                                           "Invalid number '" + digits + "'");
    return *value;
}

std::optional<std::int64_t> JSONPathParser::readOptionalBound()
{
    // A bound is absent unless a sign or digit starts it; trailing whitespace is skipped for the
    // next ":" or "]".
    if (!(peekIs('-') || peekIsNumeric()))
        return std::nullopt;
    const std::int64_t value = readPathInteger();
    skipWhitespace();
    return value;
}

JSONPathToken JSONPathParser::readSlice(std::optional<std::int64_t> start)
{
    if (!match(":"))
        throw JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position), "Expected ':'");
    skipWhitespace();
    std::optional<std::int64_t> end = readOptionalBound();
    std::optional<std::int64_t> step;
    // Without a second ":" the step stays empty and evaluation uses 1; an explicit 0 is accepted
    // here and selects nothing.
    if (match(":")) {
        skipWhitespace();
        step = readOptionalBound();
    }
    if (!match("]"))
        throw JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position), "Expected ']'");
    return JSONPathToken::slice(start, end, step);
}

std::string JSONPathParser::readFilterText()
{
    // Parentheses are counted even inside quoted literals: the filter text is not tokenized here.
    int depth = 1;
    std::string out;
    for (;;) {
        if (atEnd())
            throw JSONPathError::invalidSyntax(static_cast<std::int64_t>(m_position),
                                               "Unmatched parentheses");
        if (peekIs('(')) {
            ++depth;
        } else if (peekIs(')')) {
            if (--depth == 0) {
                // The final closing parenthesis is consumed but left out, so "?(@.a > (1))]"
                // yields "@.a > (1)".
                advance();
                return out;
            }
        }
        out += peek();
        advance();
    }
}

// ---- filters ------------------------------------------------------------------------------

FilterExpression JSONPathParser::parseFilterExpression()
{
    // Reset so a parser reused for another filter starts from zero depth.
    m_nesting = 0;
    FilterExpression expression = parseOr();
    skipWhitespace();
    // Left-over text would otherwise be ignored silently (@.my-key reads as @.my).
    if (!atEnd())
        throw JSONPathError::invalidFilter(unexpectedCharacter(peek()) + " in filter");
    return expression;
}

void JSONPathParser::enterNesting()
{
    // Counts "!" and parenthesized groups; the counter isn't restored on throw, as the error ends
    // the parse.
    if (++m_nesting > kMaxFilterNesting)
        throw JSONPathError::invalidFilter("Nested deeper than " + std::to_string(kMaxFilterNesting) +
                                           " levels");
}

FilterExpression JSONPathParser::parseOr()
{
    FilterExpression left = parseAnd();
    for (;;) {
        skipWhitespace();
        if (!match("||"))
            return left;
        FilterExpression right = parseAnd();
        // Chains lean left: a || b || c becomes Or(Or(a,b),c), the shape holds walks in a loop.
        left = FilterExpression::makeOr(std::move(left), std::move(right));
    }
}

FilterExpression JSONPathParser::parseAnd()
{
    FilterExpression left = parseUnary();
    for (;;) {
        skipWhitespace();
        if (!match("&&"))
            return left;
        FilterExpression right = parseUnary();
        // "&&" binds tighter than "||" because each operand of an Or is a whole And chain.
        left = FilterExpression::makeAnd(std::move(left), std::move(right));
    }
}

FilterExpression JSONPathParser::parseUnary()
{
    skipWhitespace();
    if (match("!")) {
        enterNesting();
        // Each "!" adds one nesting level, so "!!!a" uses three.
        FilterExpression inner = parseUnary();
        --m_nesting;
        return FilterExpression::makeNot(std::move(inner));
    }
    return parsePrimary();
}

FilterExpression JSONPathParser::parsePrimary()
{
    skipWhitespace();
    if (match("(")) {
        enterNesting();
        FilterExpression inner = parseOr();
        skipWhitespace();
        if (!match(")"))
            throw JSONPathError::invalidFilter("Expected ')' at position " + std::to_string(m_position));
        --m_nesting;
        // The group adds no node of its own; it only changes grouping.
        return inner;
    }
    FilterValue left = parseValue();
    skipWhitespace();
    // Two-character operators come first so "<=" is not read as "<" followed by "=".
    for (const char *raw : { "==", "!=", "<=", ">=", "<", ">" }) {
        if (match(raw)) {
            FilterValue right = parseValue();
            return FilterExpression::comparison(std::move(left), *comparisonOpFromRaw(raw), std::move(right));
        }
    }
    // A bare literal such as "1" is not a condition; a bare path becomes an existence test.
    if (left.kind != FilterValue::Kind::Path)
        throw JSONPathError::invalidFilter("Expected comparison or path expression");
    return FilterExpression::exists(std::move(left.path));
}

FilterValue JSONPathParser::parseValue()
{
    skipWhitespace();
    if (atEnd())
        throw JSONPathError::invalidFilter("Unexpected end of filter");
    if (peekIs('@')) {
        advance();
        return FilterValue::makePath(parseFilterPath());
    }
    if (peekIsQuote()) {
        const std::string quote(peek());
        advance();
        std::string s;
        // An unterminated string runs to the end of the filter text.
        while (!atEnd()) {
            if (peek() == quote) {
                advance();
                break;
            }
            // A backslash takes the next cluster literally; a backslash at the very end is
            // dropped.
            if (peekIs('\\')) {
                advance();
                if (atEnd())
                    break;
            }
            s += peek();
            advance();
        }
        return FilterValue::makeString(std::move(s));
    }
    if (peekIs('-') || peekIsNumeric()) {
        std::string number;
        if (peekIs('-')) {
            number += '-';
            advance();
        }
        while (peekIsNumeric() || peekIs('.')) {
            number += peek();
            advance();
        }
        std::optional<double> value = toDouble(number);
        if (!value)
            throw JSONPathError::invalidFilter("Invalid number '" + number + "'");
        return FilterValue::makeNumber(*value);
    }
    // Keywords are matched by prefix, so text following them is left for the callers' checks.
    if (match("true"))
        return FilterValue::makeBool(true);
    if (match("false"))
        return FilterValue::makeBool(false);
    if (match("null"))
        return FilterValue::makeNull();
    throw JSONPathError::invalidFilter(unexpectedCharacter(peek()) + " in filter");
}

std::vector<JSONPathToken> JSONPathParser::parseFilterPath()
{
    // The leading Root token is passed over by resolve and stands for the element under test.
    std::vector<JSONPathToken> tokens { JSONPathToken::root() };
    for (;;) {
        while (match(".")) {
            std::string name = readName(false);
            // An empty name after "." is dropped, so "@." refers to the element itself.
            if (!name.empty())
                tokens.push_back(JSONPathToken::property(std::move(name)));
        }
        if (!match("["))
            return tokens;
        skipWhitespace();
        // Quoted names here have no escapes; an unterminated one runs to the end and then fails
        // the "]" check.
        if (peekIsQuote()) {
            const std::string quote(peek());
            advance();
            std::string name;
            while (!atEnd() && peek() != quote) {
                name += peek();
                advance();
            }
            advance(); // the closing quote, when there is one
            skipWhitespace();
            if (!match("]"))
                throw JSONPathError::invalidFilter("Expected ']'");
            tokens.push_back(JSONPathToken::property(std::move(name)));
        } else if (peekIs('-') || peekIsNumeric()) {
            const std::string digits = readIntegerText();
            std::optional<std::int64_t> value = toInt64(digits);
            if (!value)
                throw JSONPathError::invalidFilter("Invalid number '" + digits + "'");
            skipWhitespace();
            if (!match("]"))
                throw JSONPathError::invalidFilter("Expected ']'");
            tokens.push_back(JSONPathToken::makeIndex(*value));
        } else {
            // Wildcards, slices and nested filters are not accepted inside filter paths.
            throw JSONPathError::invalidFilter("Invalid bracket expression in filter");
        }
    }
}

} // namespace quillpane
