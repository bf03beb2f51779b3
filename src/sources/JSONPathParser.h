#pragma once

// Reads the JSONPath dialect: a path text into tokens, and a filter text into an expression
// tree. A cursor over one text; positions count user-perceived characters from 0. Every
// filter text gets a parser of its own, so filter positions count from its start.

#include "sources/FilterExpression.h"
#include "sources/JSONPathToken.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

class JSONPathParser
{
public:
    // Parentheses and "!" may nest this deep in a filter; deeper raises invalidFilter.
    static constexpr int kMaxFilterNesting = 64;

    explicit JSONPathParser(std::string text);

    // Throws JSONPathError (invalidSyntax, unexpectedEnd).
    std::vector<JSONPathToken> tokenizeJSONPath();
    // Throws JSONPathError (invalidFilter).
    FilterExpression parseFilterExpression();

    // Characters consumed so far: the 0-based offset of the next character.
    std::size_t position() const { return m_position; }

    // Cursor operations. peek() is empty at the end.
    std::string_view peek() const;
    void advance();
    // Consumes the whole ASCII literal when the text continues with it; otherwise nothing moves.
    bool match(std::string_view literal);
    void skipWhitespace();
    bool atEnd() const { return m_position + 1 >= m_bounds.size(); }

private:
    bool peekIs(char c) const;
    bool peekIsQuote() const;
    bool peekIsNumeric() const;
    bool peekIsNameChar(bool allowHyphen) const;
    char32_t peekCodePoint() const;

    std::string readName(bool allowHyphen);
    JSONPathToken readBracket();
    std::vector<std::string> readQuotedNames();
    std::string readIntegerText();
    std::int64_t readPathInteger();
    JSONPathToken readSlice(std::optional<std::int64_t> start);
    std::optional<std::int64_t> readOptionalBound();
    std::string readFilterText();

    FilterExpression parseOr();
    FilterExpression parseAnd();
    FilterExpression parseUnary();
    FilterExpression parsePrimary();
    FilterValue parseValue();
    std::vector<JSONPathToken> parseFilterPath();
    void enterNesting();

    std::string m_text;
    std::vector<std::size_t> m_bounds; // byte offset of each character, then the text size
    std::size_t m_position = 0;
    int m_nesting = 0;
};

} // namespace quillpane
