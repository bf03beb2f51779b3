#include "model/records/HTTPHeader.h"

#include "model/records/RecordJson.h"

namespace quillpane {

HTTPHeader HTTPHeader::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    HTTPHeader h;
    h.id = recordjson::readUuid(r.require("id"), r.pathOf("id"));
    h.key = r.requireString("key");
    h.value = r.requireString("value");
    return h;
}

Json toJson(const HTTPHeader &h)
{
    Json out = Json::object();
    out["id"] = recordjson::writeUuid(h.id);
    out["key"] = h.key;
    out["value"] = h.value;
    return out;
}

} // namespace quillpane
