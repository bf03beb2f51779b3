#pragma once

// One tool the MCP endpoint offers: its name, a description for the assistant and the JSON
// Schema of its arguments.

#include "model/JsonFwd.h"
#include "model/records/AnyCodable.h"

#include <string>

namespace quillpane {

struct MCPTool
{
    std::string name;
    std::string description;
    AnyCodable::Object inputSchema;

    // All three keys are required; throws DecodeError otherwise.
    static MCPTool fromJson(const Json &value, const std::string &path = {});
};

Json toJson(const MCPTool &tool);

} // namespace quillpane
