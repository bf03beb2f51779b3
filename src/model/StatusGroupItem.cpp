/*
 * Reads and writes one service. The label is required. The status is taken only from a string
 * member, so a missing or non-string status leaves unknown. Writing always emits the exact raw
 * value.
 */
#include "model/StatusGroupItem.h"

#include "model/Json.h"

namespace quillpane {

StatusGroupItem StatusGroupItem::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    StatusGroupItem item;
    item.label = r.requireString("label");
    item.message = r.optionalString("message");
    item.url = r.optionalString("url");
    if (const Json *s = r.find("status"); s && s->is_string()) {
        const auto &text = s->get_ref<const std::string &>();
        // The raw value is tried first, then the keywords. For example, "maintenance" matches
        // exactly, while "Healthy" misses the raw table and the keyword rule gives up.
        item.status = serviceStatusFromRawValue(text).value_or(serviceStatusFromKeyword(text));
    }
    return item;
}

Json StatusGroupItem::toJson() const
{
    Json j = Json::object();
    j["label"] = label;
    j["status"] = quillpane::toJson(status);
    json::putIfPresent(j, "message", message);
    json::putIfPresent(j, "url", url);
    return j;
}

} // namespace quillpane
