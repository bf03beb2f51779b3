#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// How a card's fetch or its actions authenticate. The raw values are also the editor's labels.
enum class AuthType { none, basic, bearer, oauth2 };

std::string_view rawValue(AuthType value);
// Exact, case-sensitive match; any other text gives nullopt.
std::optional<AuthType> authTypeFromRawValue(std::string_view text);
// All cases in declaration order.
const std::vector<AuthType> &allAuthTypes();

// JSON: the raw value as a string; any other text, or a non-string, fails the read.
Json toJson(AuthType value);
AuthType authTypeFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
