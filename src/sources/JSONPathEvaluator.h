#pragma once

// Evaluates a JSONPath against a JSON document and reduces what it selects to one display
// value. evaluateJSONPath is the entry point every caller uses (HTTP pull extractions, watched
// files in JSONPath mode, the JSONPath tester); it keeps no state between calls and may run
// on any thread.

#include "model/JsonFwd.h"
#include "sources/JSONPathToken.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillpane {

// What a path gave: `type` alone says how to read `value`: "number" a double, "array" a list
// of doubles, "string" a text.
struct JSONPathResult
{
    std::string type;
    std::variant<std::string, double, std::vector<double>> value;

    const std::string &text() const { return std::get<std::string>(value); }
    double number() const { return std::get<double>(value); }
    const std::vector<double> &numbers() const { return std::get<std::vector<double>>(value); }

    bool operator==(const JSONPathResult &) const = default;
};

// Parses `document` (UTF-8 JSON whose top level is an object or an array) and evaluates
// `path` on it. Throws JSONPathError, and nothing else but std::bad_alloc.
JSONPathResult evaluateJSONPath(std::string_view document, std::string_view path);
// The same on a document parsed once, for callers that evaluate many paths on one body.
JSONPathResult evaluateParsedJSONPath(const Json &document, std::string_view path);

// The text a null result is shown as.
inline constexpr std::string_view kJSONPathNullText = "null";

// The state of one evaluation.
class JSONPathEvaluator
{
public:
    static constexpr std::size_t kMaxNodes = 10000;
    static constexpr int kMaxRecursionDepth = 100;

    JSONPathEvaluator(const Json &json, std::string originalPath);

    // Applies the tokens in order, starting from `nodes`.
    std::vector<const Json *> evaluate(const std::vector<JSONPathToken> &tokens,
                                       std::vector<const Json *> nodes);

    const Json &json() const { return m_json; }
    const std::string &originalPath() const { return m_originalPath; }
    // The path text error messages quote, as far as evaluation has got.
    const std::string &currentPath() const { return m_currentPath; }

private:
    void apply(const JSONPathToken &token, const Json &node, std::vector<const Json *> &out,
               bool lenient) const;
    // Appends the node and all its descendants in pre-order; returns the size the list would
    // reach (it stops growing just past the node cap).
    std::size_t descend(const Json &node, std::vector<const Json *> &out) const;

    const Json &m_json;
    std::string m_originalPath;
    std::string m_currentPath = "$";
    int m_recursionDepth = 0;
};

} // namespace quillpane
