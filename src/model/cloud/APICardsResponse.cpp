/*
 * Reads the required "data" array of a card list and decodes each element as an APICard. Any
 * element that fails to decode fails the whole reply.
 */
#include "model/cloud/APICardsResponse.h"

#include "model/Json.h"
#include "model/records/RecordJson.h"

namespace quillpane {

APICardsResponse APICardsResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    return { r.requireArray<APICard>("data", recordjson::reader<APICard>()) };
}

} // namespace quillpane
