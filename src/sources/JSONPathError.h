#pragma once

// The one error type of the JSONPath engine. errorDescription() is the text cards and the
// tester show; what() returns the same text.

#include <cstdint>
#include <exception>
#include <string>

namespace quillpane {

class JSONPathError : public std::exception
{
public:
    enum class Kind {
        InvalidSyntax,
        UnexpectedEnd,
        PathNotFound,
        TypeMismatch,
        IndexOutOfBounds,
        EmptyResult,
        InvalidFilter,
        RecursionLimitExceeded,
        ResultTooLarge,
        InvalidJSON,
        EvaluationTimeout,
    };

    static JSONPathError invalidSyntax(std::int64_t position, std::string message);
    static JSONPathError unexpectedEnd(std::string after);
    static JSONPathError pathNotFound(std::string path);
    static JSONPathError typeMismatch(std::string expected, std::string found, std::string at);
    static JSONPathError indexOutOfBounds(std::int64_t index, std::int64_t count, std::string at);
    static JSONPathError emptyResult(std::string path);
    static JSONPathError invalidFilter(std::string message);
    static JSONPathError recursionLimitExceeded(std::int64_t limit);
    static JSONPathError resultTooLarge(std::int64_t count, std::int64_t limit);
    static JSONPathError invalidJSON(std::string message);
    static JSONPathError evaluationTimeout();

    Kind kind() const { return m_kind; }
    const std::string &errorDescription() const { return m_description; }
    const char *what() const noexcept override { return m_description.c_str(); }

    // Payloads; a field the kind does not carry is 0 or empty.
    std::int64_t position() const { return m_position; } // invalidSyntax
    std::int64_t index() const { return m_index; } // indexOutOfBounds
    std::int64_t count() const { return m_count; } // indexOutOfBounds, resultTooLarge
    std::int64_t limit() const { return m_limit; } // recursionLimitExceeded, resultTooLarge
    // The message (invalidSyntax, invalidFilter, invalidJSON), the text after which the path
    // ended (unexpectedEnd), or the path named (pathNotFound, emptyResult, and `at` of
    // typeMismatch and indexOutOfBounds).
    const std::string &text() const { return m_text; }
    const std::string &expected() const { return m_expected; }
    const std::string &found() const { return m_found; }

    bool operator==(const JSONPathError &other) const
    {
        return m_kind == other.m_kind && m_description == other.m_description;
    }

private:
    JSONPathError(Kind kind, std::string description);

    Kind m_kind;
    std::string m_description;
    std::int64_t m_position = 0;
    std::int64_t m_index = 0;
    std::int64_t m_count = 0;
    std::int64_t m_limit = 0;
    std::string m_text;
    std::string m_expected;
    std::string m_found;
};

} // namespace quillpane
