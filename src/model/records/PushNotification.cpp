/*
 * Reads and writes a notification's JSON. title and body are required and always written; the
 * seven other strings are optional and written only when set. to_json and from_json let the JSON
 * library convert it directly.
 */
#include "model/records/PushNotification.h"

#include "model/Json.h"

namespace quillpane {

PushNotification PushNotification::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    PushNotification n;
    n.title = r.requireString("title");
    n.body = r.requireString("body");
    n.subtitle = r.optionalString("subtitle");
    n.icon = r.optionalString("icon");
    n.emoji = r.optionalString("emoji");
    n.sound = r.optionalString("sound");
    n.groupId = r.optionalString("groupId");
    n.openURL = r.optionalString("openURL");
    n.openCard = r.optionalString("openCard");
    return n;
}

Json toJson(const PushNotification &n)
{
    Json out = Json::object();
    out["title"] = n.title;
    out["body"] = n.body;
    // Skipping unset keys keeps an absent field apart from an empty string when the JSON is read
    // back.
    auto put = [&out](const char *key, const std::optional<std::string> &v) {
        if (v)
            out[key] = *v;
    };
    put("subtitle", n.subtitle);
    put("icon", n.icon);
    put("emoji", n.emoji);
    put("sound", n.sound);
    put("groupId", n.groupId);
    put("openURL", n.openURL);
    put("openCard", n.openCard);
    return out;
}

void to_json(Json &out, const PushNotification &notification)
{
    out = toJson(notification);
}

void from_json(const Json &in, PushNotification &notification)
{
    // No path is passed, so errors raised here carry no key prefix.
    notification = PushNotification::fromJson(in);
}

} // namespace quillpane
