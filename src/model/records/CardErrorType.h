#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// The kind of a failed fetch, script run, file read or push; stored by its text.
enum class CardErrorType {
    offline,
    unavailable, // includes client-error statuses
    invalidURL,
    timeout,
    parseError, // unreadable or empty data
    serverError,
    authenticationError,
    jsonPathError,
    unknown, // also the placeholder of a card not loaded yet
};

// The case name, spelled exactly ("invalidURL", "jsonPathError", ...).
std::string_view rawValue(CardErrorType value);
// Exact, case-sensitive match; any other text gives nullopt.
std::optional<CardErrorType> cardErrorTypeFromRawValue(std::string_view text);
// All cases in declaration order.
const std::vector<CardErrorType> &allCardErrorTypes();

// JSON: a bare string; any other text, or a non-string, fails the read.
Json toJson(CardErrorType value);
CardErrorType cardErrorTypeFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
