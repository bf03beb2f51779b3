/*
 * Unwraps the required "data" object of an upload reply into an APICard, passing the "data" path
 * so nested errors point inside it.
 */
#include "model/cloud/APICardResponse.h"

#include "model/Json.h"

namespace quillpane {

APICardResponse APICardResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    return { APICard::fromJson(r.require("data"), r.pathOf("data")) };
}

} // namespace quillpane
