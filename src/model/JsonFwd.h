#pragma once

// For record headers: names the JSON type without pulling in all of nlohmann.
#include <nlohmann/json_fwd.hpp>

namespace quillpane {
using Json = nlohmann::ordered_json;
class DecodeError;
} // namespace quillpane
