/*
 * Reads and writes one table column. "key" is required and is the name that row cells are stored
 * under, while label, align and width stay optional text.
 */
#include "model/TableColumn.h"

#include "model/Json.h"

namespace quillpane {

TableColumn TableColumn::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    TableColumn c;
    c.key = r.requireString("key");
    c.label = r.optionalString("label");
    c.align = r.optionalString("align");
    c.width = r.optionalString("width");
    return c;
}

Json TableColumn::toJson() const
{
    Json j = Json::object();
    j["key"] = key;
    json::putIfPresent(j, "label", label);
    json::putIfPresent(j, "align", align);
    json::putIfPresent(j, "width", width);
    return j;
}

} // namespace quillpane
