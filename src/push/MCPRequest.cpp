#include "push/MCPRequest.h"

#include "model/Json.h"

namespace quillpane {

MCPRequest MCPRequest::fromJson(const Json &value)
{
    json::requireObject(value, {});
    const json::ObjectReader reader(value);
    MCPRequest request;
    request.jsonrpc = reader.requireString("jsonrpc");
    if (const Json *id = reader.find("id"))
        request.id = AnyCodable::fromJson(*id);
    request.method = reader.requireString("method");
    if (const Json *params = reader.find("params")) {
        json::requireObject(*params, reader.pathOf("params"));
        request.params = *AnyCodable::fromJson(*params).object();
    }
    return request;
}

} // namespace quillpane
