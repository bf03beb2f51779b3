#pragma once

// The error object of a JSON-RPC response.

#include "model/JsonFwd.h"
#include "model/records/AnyCodable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

struct MCPError
{
    static constexpr std::int64_t kInvalidRequest = -32600;
    static constexpr std::int64_t kMethodNotFound = -32601;
    static constexpr std::int64_t kInvalidParams = -32602;
    static constexpr std::int64_t kInternalError = -32603;

    std::int64_t code = 0;
    std::string message;
    std::optional<AnyCodable> data;

    bool operator==(const MCPError &) const = default;
};

// "code", "message", then "data" only when present.
Json toJson(const MCPError &error);

} // namespace quillpane
