/*
 * Builds JSON-RPC responses that carry either a result or an error under the request's id, and
 * writes them as JSON with jsonrpc and id always present.
 */
#include "push/MCPResponse.h"

#include "model/Json.h"

namespace quillpane {

MCPResponse MCPResponse::success(std::optional<AnyCodable> id, AnyCodable result)
{
    MCPResponse response;
    response.id = std::move(id);
    response.result = std::move(result);
    return response;
}

MCPResponse MCPResponse::failure(std::optional<AnyCodable> id, MCPError error)
{
    MCPResponse response;
    response.id = std::move(id);
    response.error = std::move(error);
    return response;
}

Json toJson(const MCPResponse &response)
{
    Json out = Json::object();
    out["jsonrpc"] = response.jsonrpc;
    // An empty id is written as an explicit null rather than left out. For example, the answer to
    // a message whose id could not be read carries "id": null.
    out["id"] = response.id ? toJson(*response.id) : Json(nullptr);
    if (response.result)
        out["result"] = toJson(*response.result);
    if (response.error)
        out["error"] = toJson(*response.error);
    return out;
}

} // namespace quillpane
