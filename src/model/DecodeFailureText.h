#pragma once

// How a failed decoding is told to a user: the problem with its place ("items[0].type: ..."),
// and a syntax error without the json module's "invalid JSON: " or the parser's exception tag.
// The push transports' answers and the file cards' errors say it the same way.

#include <exception>
#include <string>

namespace quillpane {

std::string decodeFailureText(const std::exception &error);

} // namespace quillpane
