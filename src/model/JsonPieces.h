#pragma once

#include "model/JsonFwd.h"

#include <functional>
#include <string_view>

namespace quillpane::json {

// Takes the next piece of a text being written; false stops the writing.
using TextSink = std::function<bool(std::string_view piece)>;

// The text json::dumpPretty makes, as it stands `depth` levels into an indented document,
// handed to `sink` in pieces of about a mebibyte (one long string may make a longer one): a
// large document is never held whole as text. False when the sink stopped it. A number that is
// not finite throws EncodeError before any piece is handed over.
bool writePretty(const Json &value, const TextSink &sink, int indent = 2, int depth = 0);

} // namespace quillpane::json
