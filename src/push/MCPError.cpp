/*
 * Turns a JSON-RPC error into a JSON object, writing "data" only when the error carries some.
 */
#include "push/MCPError.h"

#include "model/Json.h"

namespace quillpane {

Json toJson(const MCPError &error)
{
    Json out = Json::object();
    out["code"] = error.code;
    out["message"] = error.message;
    if (error.data)
        out["data"] = toJson(*error.data);
    return out;
}

} // namespace quillpane
