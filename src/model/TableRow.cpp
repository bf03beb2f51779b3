/*
 * Reads and writes a table row. The id comes from "id" or is freshly generated. "cells" is tried
 * first as an object of cell objects, then as an object of plain texts, and the first shape that
 * fits whole is kept.
 */
#include "model/TableRow.h"

#include "model/Json.h"

namespace quillpane {

namespace {

// All or nothing: a member that is not an object, or a DecodeError from TableCell::fromJson, drops
// the whole attempt so that the text form can be tried.
std::optional<std::map<std::string, TableCell>> cellObjects(const Json &cells)
{
    std::map<std::string, TableCell> out;
    for (const auto &[key, member] : cells.items()) {
        if (!member.is_object())
            return std::nullopt;
        try {
            out.insert_or_assign(key, TableCell::fromJson(member));
        } catch (const DecodeError &) {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::map<std::string, TableCell>> cellTexts(const Json &cells)
{
    std::map<std::string, TableCell> out;
    for (const auto &[key, member] : cells.items()) {
        if (!member.is_string())
            return std::nullopt;
        // A plain text becomes a cell with that value and no color, icon or badge.
        out.insert_or_assign(key, TableCell { member.get<std::string>(), {}, {}, {} });
    }
    return out;
}

} // namespace

TableRow TableRow::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    TableRow row;
    std::optional<Uuid> id;
    if (const Json *v = r.find("id"); v && v->is_string())
        id = Uuid::parse(v->get_ref<const std::string &>());
    row.id = id ? *id : Uuid::random();
    if (const Json *cells = r.find("cells"); cells && cells->is_object()) {
        // For example, {"a":"1","b":"2"} fails here at "a" and is read by cellTexts. An object
        // that mixes cell objects and texts fits neither shape, so the row keeps no cells.
        auto read = cellObjects(*cells);
        if (!read)
            read = cellTexts(*cells);
        if (read)
            row.cells = std::move(*read);
    }
    return row;
}

Json TableRow::toJson() const
{
    Json cellsJson = Json::object();
    for (const auto &[key, cell] : cells)
        cellsJson[key] = cell.toJson();
    Json j = Json::object();
    j["id"] = id.toString();
    j["cells"] = std::move(cellsJson);
    return j;
}

} // namespace quillpane
