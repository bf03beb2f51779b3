/*
 * Reads one JSON-RPC message into an MCPRequest, throwing when it is malformed. Separately,
 * readableId recovers a usable id from a message that may not decode at all, so an error reply can
 * still name the request.
 */
#include "push/MCPRequest.h"

#include "model/Json.h"

namespace quillpane {

MCPRequest MCPRequest::fromJson(const Json &value)
{
    json::requireObject(value, {});
    const json::ObjectReader reader(value);
    MCPRequest request;
    request.jsonrpc = reader.requireString("jsonrpc");
    // Checked on the raw value, so an id member set to null still marks the message as expecting a
    // reply rather than as a notification.
    request.hasId = value.contains("id");
    if (const Json *id = reader.find("id"))
        request.id = AnyCodable::fromJson(*id);
    request.method = reader.requireString("method");
    if (const Json *params = reader.find("params")) {
        json::requireObject(*params, reader.pathOf("params"));
        // params was just checked to be an object, so the object() of its decoded value is
        // dereferenced without a test.
        request.params = *AnyCodable::fromJson(*params).object();
    }
    return request;
}

std::optional<AnyCodable> MCPRequest::readableId(const Json &value)
{
    // Never throws. A non-object message, a missing id, or an id of another type (null, boolean,
    // array or object) gives none. Decode errors are swallowed too, so this can be called after
    // fromJson has already failed.
    if (!value.is_object())
        return std::nullopt;
    const auto it = value.find("id");
    if (it == value.end() || !(it->is_string() || it->is_number()))
        return std::nullopt;
    try {
        return AnyCodable::fromJson(*it);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace quillpane
