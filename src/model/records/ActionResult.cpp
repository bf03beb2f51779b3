/*
 * Converts what follows an action run between JSON and ActionResult. Every field is optional, and
 * the notification is decoded by PushNotification.
 */
#include "model/records/ActionResult.h"

#include "model/Json.h"

namespace quillpane {

ActionResult ActionResult::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    ActionResult res;
    res.message = r.optionalString("message");
    res.refresh = r.optionalBool("refresh");
    // The notification gets its own path, so errors inside it point below "notification".
    if (const Json *n = r.find("notification"))
        res.notification = PushNotification::fromJson(*n, r.pathOf("notification"));
    return res;
}

Json toJson(const ActionResult &res)
{
    Json out = Json::object();
    json::putIfPresent(out, "message", res.message);
    json::putIfPresent(out, "refresh", res.refresh);
    json::putIfPresent(out, "notification", res.notification, json::viaToJson);
    return out;
}

void to_json(Json &out, const ActionResult &result)
{
    out = toJson(result);
}

void from_json(const Json &in, ActionResult &result)
{
    result = ActionResult::fromJson(in);
}

} // namespace quillpane
