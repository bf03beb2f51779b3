/*
 * Builds the upload request body from a CardSyncPayload. Name and source are always written. Each
 * optional text or array is added only when it is present and not empty, while authType and
 * menuBar are added whenever present.
 */
#include "model/cloud/CardSyncPayload.h"

namespace quillpane {

Json CardSyncPayload::dictionary() const
{
    Json out = Json::object();
    out["name"] = name;
    out["source"] = source;
    if (url && !url->empty())
        out["url"] = *url;
    json::putIfPresent(out, "refreshInterval", refreshInterval);
    // An empty identifier is dropped just like a missing one, so the body then has no "cardId".
    if (identifier && !identifier->empty())
        out["cardId"] = *identifier;
    json::putIfPresent(out, "authType", authType);
    if (jsonPathExtractions && !jsonPathExtractions->empty())
        out["jsonPathExtractions"] = *jsonPathExtractions;
    if (headers && !headers->empty())
        out["headers"] = *headers;
    // Written whenever set, even as an empty object.
    json::putIfPresent(out, "menuBar", menuBar);
    if (displayRules && !displayRules->empty())
        out["displayRules"] = *displayRules;
    return out;
}

} // namespace quillpane
