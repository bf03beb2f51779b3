/*
 * Reads and writes a table payload. Columns and rows are required arrays, decoded with
 * TableColumn::fromJson and TableRow::fromJson. They are written back in the same order, followed
 * by the optional flags and maxRows.
 */
#include "model/TableData.h"

#include "model/Json.h"

namespace quillpane {

TableData TableData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    TableData t;
    t.columns = r.requireArray<TableColumn>("columns", &TableColumn::fromJson);
    // A row whose "id" is missing or not a UUID gets a fresh random id, so reading the same text
    // twice can give rows with different ids.
    t.rows = r.requireArray<TableRow>("rows", &TableRow::fromJson);
    t.showHeader = r.optionalBool("showHeader");
    t.striped = r.optionalBool("striped");
    t.compact = r.optionalBool("compact");
    // maxRows is kept as received, without any check against the row count or for negatives.
    t.maxRows = r.optionalInt64("maxRows");
    return t;
}

Json TableData::toJson() const
{
    Json cols = Json::array();
    for (const auto &c : columns)
        cols.push_back(c.toJson());
    Json rowList = Json::array();
    for (const auto &row : rows)
        rowList.push_back(row.toJson());
    Json j = Json::object();
    j["columns"] = std::move(cols);
    j["rows"] = std::move(rowList);
    json::putIfPresent(j, "showHeader", showHeader);
    json::putIfPresent(j, "striped", striped);
    json::putIfPresent(j, "compact", compact);
    json::putIfPresent(j, "maxRows", maxRows);
    return j;
}

} // namespace quillpane
