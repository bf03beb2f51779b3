/*
 * Reads and writes the workspace list under the "data" key, converting each element with
 * Workspace's own reader and writer.
 */
#include "model/cloud/WorkspacesResponse.h"

#include "model/Json.h"
#include "model/records/RecordJson.h"

namespace quillpane {

WorkspacesResponse WorkspacesResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    return { r.requireArray<Workspace>("data", recordjson::reader<Workspace>()) };
}

Json toJson(const WorkspacesResponse &response)
{
    Json out = Json::object();
    out["data"] = recordjson::writeList(response.data);
    return out;
}

} // namespace quillpane
