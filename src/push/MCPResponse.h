#pragma once

// One JSON-RPC 2.0 response of the MCP endpoint: a result or an error, never both.

#include "model/JsonFwd.h"
#include "model/records/AnyCodable.h"
#include "push/MCPError.h"

#include <optional>
#include <string>

namespace quillpane {

struct MCPResponse
{
    std::string jsonrpc = "2.0";
    std::optional<AnyCodable> id; // the request's, unchanged
    std::optional<AnyCodable> result;
    std::optional<MCPError> error;

    static MCPResponse success(std::optional<AnyCodable> id, AnyCodable result);
    static MCPResponse failure(std::optional<AnyCodable> id, MCPError error);
};

// "id" is always written, null when the request's could not be read (JSON-RPC 2.0); the
// other absent fields are left out.
Json toJson(const MCPResponse &response);

} // namespace quillpane
