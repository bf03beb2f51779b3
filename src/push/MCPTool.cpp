/*
 * Converts tool descriptions between JSON and MCPTool, requiring name, description and an object
 * inputSchema when reading, and writing the same three keys back.
 */
#include "push/MCPTool.h"

#include "model/Json.h"

namespace quillpane {

MCPTool MCPTool::fromJson(const Json &value, const std::string &path)
{
    json::requireObject(value, path);
    const json::ObjectReader reader(value, path);
    MCPTool tool;
    tool.name = reader.requireString("name");
    tool.description = reader.requireString("description");
    const Json &schema = reader.require("inputSchema");
    // The schema is checked to be an object before decoding, which is what lets object() be
    // dereferenced below. A failure is reported at the path of inputSchema under the given path.
    json::requireObject(schema, reader.pathOf("inputSchema"));
    tool.inputSchema = *AnyCodable::fromJson(schema).object();
    return tool;
}

Json toJson(const MCPTool &tool)
{
    Json out = Json::object();
    out["name"] = tool.name;
    out["description"] = tool.description;
    out["inputSchema"] = toJson(AnyCodable(tool.inputSchema));
    return out;
}

} // namespace quillpane
