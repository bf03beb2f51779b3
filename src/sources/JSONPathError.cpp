/*
 * Builds each JSONPathError through a named factory. The factory writes the card-facing
 * description from its arguments and keeps the raw arguments as payload fields; fields a kind does
 * not carry stay 0 or empty.
 */
#include "sources/JSONPathError.h"

#include <utility>

namespace quillpane {

JSONPathError::JSONPathError(Kind kind, std::string description)
    : m_kind(kind)
    , m_description(std::move(description))
{
}

// Example: invalidSyntax(5, "expected ]") gives "Invalid JSONPath at position 5: expected ]", with
// position 5 and that message as text.
JSONPathError JSONPathError::invalidSyntax(std::int64_t position, std::string message)
{
    JSONPathError e(Kind::InvalidSyntax,
                    "Invalid JSONPath at position " + std::to_string(position) + ": " + message);
    e.m_position = position;
    e.m_text = std::move(message);
    return e;
}

JSONPathError JSONPathError::unexpectedEnd(std::string after)
{
    JSONPathError e(Kind::UnexpectedEnd, "Unexpected end of path after '" + after + "'");
    e.m_text = std::move(after);
    return e;
}

JSONPathError JSONPathError::pathNotFound(std::string path)
{
    JSONPathError e(Kind::PathNotFound, "Path not found: " + path);
    e.m_text = std::move(path);
    return e;
}

// The three parts appear in the description and are also kept separately, with `at` stored as
// text.
JSONPathError JSONPathError::typeMismatch(std::string expected, std::string found, std::string at)
{
    JSONPathError e(Kind::TypeMismatch, "Expected " + expected + " at " + at + " but found " + found);
    e.m_expected = std::move(expected);
    e.m_found = std::move(found);
    e.m_text = std::move(at);
    return e;
}

// A count of 1 reads singular. Example: (3, 1, "$.a") gives "Index 3 out of bounds at $.a (array
// has 1 item)"; any other count says "items".
JSONPathError JSONPathError::indexOutOfBounds(std::int64_t index, std::int64_t count, std::string at)
{
    JSONPathError e(Kind::IndexOutOfBounds,
                    "Index " + std::to_string(index) + " out of bounds at " + at + " (array has " +
                        std::to_string(count) + (count == 1 ? " item)" : " items)"));
    e.m_index = index;
    e.m_count = count;
    e.m_text = std::move(at);
    return e;
}

JSONPathError JSONPathError::emptyResult(std::string path)
{
    JSONPathError e(Kind::EmptyResult, "No value found at path: " + path);
    e.m_text = std::move(path);
    return e;
}

JSONPathError JSONPathError::invalidFilter(std::string message)
{
    JSONPathError e(Kind::InvalidFilter, "Invalid filter expression: " + message);
    e.m_text = std::move(message);
    return e;
}

JSONPathError JSONPathError::recursionLimitExceeded(std::int64_t limit)
{
    JSONPathError e(Kind::RecursionLimitExceeded,
                    "Recursion limit exceeded (" + std::to_string(limit) + " levels)");
    e.m_limit = limit;
    return e;
}

// Example: count 1200 and limit 1000 give "Result too large: 1200 items (limit: 1000)".
JSONPathError JSONPathError::resultTooLarge(std::int64_t count, std::int64_t limit)
{
    JSONPathError e(Kind::ResultTooLarge,
                    "Result too large: " + std::to_string(count) + " items (limit: " + std::to_string(limit) +
                        ")");
    e.m_count = count;
    e.m_limit = limit;
    return e;
}

JSONPathError JSONPathError::invalidJSON(std::string message)
{
    JSONPathError e(Kind::InvalidJSON, "Invalid JSON: " + message);
    e.m_text = std::move(message);
    return e;
}

// Carries no payload, so every payload field stays 0 or empty.
JSONPathError JSONPathError::evaluationTimeout()
{
    return JSONPathError(Kind::EvaluationTimeout, "JSONPath evaluation timed out");
}

} // namespace quillpane
