/*
 * Reads and writes one checklist row: reading requires both "text" and "completed", and writing
 * always emits both keys.
 */
#include "model/ChecklistItem.h"

#include "model/Json.h"

namespace quillpane {

ChecklistItem ChecklistItem::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    ChecklistItem item;
    item.text = r.requireString("text");
    item.completed = r.requireBool("completed");
    return item;
}

Json ChecklistItem::toJson() const
{
    Json j = Json::object();
    j["text"] = text;
    j["completed"] = completed;
    return j;
}

} // namespace quillpane
