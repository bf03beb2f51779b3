#pragma once

// One JSON-RPC 2.0 message posted to the MCP endpoint. Keys it does not name are ignored.

#include "model/JsonFwd.h"
#include "model/records/AnyCodable.h"

#include <optional>
#include <string>

namespace quillpane {

struct MCPRequest
{
    std::string jsonrpc;
    std::optional<AnyCodable> id; // a null "id" reads as absent
    bool hasId = false; // an "id" member was there, null included: not a notification
    std::string method;
    std::optional<AnyCodable::Object> params;

    // Throws DecodeError when the value is not an object, "jsonrpc" or "method" is missing
    // or not a text, or "params" is present and not an object.
    static MCPRequest fromJson(const Json &value);
    // The id of a message that may be malformed otherwise: a text or a number, else none.
    static std::optional<AnyCodable> readableId(const Json &value);
};

} // namespace quillpane
