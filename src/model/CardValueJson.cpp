/*
 * Builds the flattened JSON of a card value for the cloud upload, with one switch case per kind.
 * Text and number kinds are written as bare JSON values, lists as arrays through mapped, and
 * structured kinds as objects holding a chosen subset of their fields; table has its own helper.
 * Optional fields go two ways: orNull always writes the key, as null when empty, while others go
 * through putIfPresent. Nothing here is read back, so the shapes need not match CardValue::toJson.
 */
#include "model/CardValueJson.h"

#include "model/Json.h"

namespace quillpane {

namespace {

using json::putIfPresent;

// Keeps the key in the output: an empty optional becomes JSON null rather than being left out.
template<typename T> Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Applies convert to each element in order and collects the results into a JSON array; an empty
// vector gives [].
template<typename T, typename F> Json mapped(const std::vector<T> &items, F convert)
{
    Json out = Json::array();
    for (const auto &item : items)
        out.push_back(convert(item));
    return out;
}

// Columns keep their order as an array. Each row becomes {"cells": {...}}, with one entry per cell
// keyed by the cell's key.
Json tableJson(const TableData &table)
{
    Json columns = mapped(table.columns, [](const TableColumn &c) {
        Json j = Json::object();
        j["key"] = c.key;
        putIfPresent(j, "label", c.label);
        putIfPresent(j, "align", c.align);
        putIfPresent(j, "width", c.width);
        return j;
    });
    Json rows = mapped(table.rows, [](const TableRow &row) {
        Json cells = Json::object();
        for (const auto &[key, cell] : row.cells) {
            Json c = Json::object();
            c["value"] = cell.value;
            putIfPresent(c, "color", cell.color);
            putIfPresent(c, "icon", cell.icon);
            putIfPresent(c, "badge", cell.badge);
            // Assigning by key means a later cell with the same key replaces an earlier one in the
            // written row.
            cells[key] = std::move(c);
        }
        return Json::object({ { "cells", std::move(cells) } });
    });
    Json j = Json::object();
    j["columns"] = std::move(columns);
    j["rows"] = std::move(rows);
    // The four display flags are always present, as null when unset, unlike the optional column
    // and cell fields above.
    j["showHeader"] = orNull(table.showHeader);
    j["striped"] = orNull(table.striped);
    j["compact"] = orNull(table.compact);
    j["maxRows"] = orNull(table.maxRows);
    return j;
}

} // namespace

Json jsonValue(const CardValue &value)
{
    switch (value.type()) {
    case CardValueType::text:
        return value.get<CardValueType::text>();
    case CardValueType::message:
        return value.get<CardValueType::message>();
    case CardValueType::image:
        return value.get<CardValueType::image>();
    case CardValueType::qrcode:
        return value.get<CardValueType::qrcode>();
    case CardValueType::status:
        // Only the label goes out; the level is dropped.
        return value.get<CardValueType::status>().label;
    case CardValueType::number:
        return value.get<CardValueType::number>();
    case CardValueType::progress:
        return value.get<CardValueType::progress>();
    case CardValueType::array:
        return value.get<CardValueType::array>();
    // Only the markers are written, each with lat, lng and a label that is null when missing.
    case CardValueType::map:
        return Json::object(
            { { "markers", mapped(value.get<CardValueType::map>().markers, [](const MapMarker &m) {
                    Json j = Json::object();
                    j["lat"] = m.lat;
                    j["lng"] = m.lng;
                    j["label"] = orNull(m.label);
                    return j;
                }) } });
    // Timer, gauge and link write their optional fields through putIfPresent, whereas list, code,
    // log, metricDelta and menu use orNull.
    case CardValueType::timer: {
        const TimerData &t = value.get<CardValueType::timer>();
        Json j = Json::object();
        j["target"] = t.target;
        putIfPresent(j, "mode", t.mode);
        putIfPresent(j, "format", t.format);
        return j;
    }
    case CardValueType::gauge: {
        const GaugeData &g = value.get<CardValueType::gauge>();
        Json j = Json::object();
        j["value"] = g.value;
        putIfPresent(j, "max", g.max);
        putIfPresent(j, "min", g.min);
        putIfPresent(j, "unit", g.unit);
        return j;
    }
    case CardValueType::link: {
        const LinkData &l = value.get<CardValueType::link>();
        Json j = Json::object();
        j["url"] = l.url;
        putIfPresent(j, "label", l.label);
        return j;
    }
    case CardValueType::list:
        return mapped(value.get<CardValueType::list>(), [](const ListItemData &row) {
            Json j = Json::object();
            j["text"] = row.text;
            j["subtitle"] = orNull(row.subtitle);
            j["icon"] = orNull(row.icon);
            return j;
        });
    case CardValueType::code: {
        const CodeData &c = value.get<CardValueType::code>();
        Json j = Json::object();
        j["source"] = c.source;
        j["language"] = orNull(c.language);
        return j;
    }
    case CardValueType::log:
        return mapped(value.get<CardValueType::log>(), [](const LogEntry &e) {
            Json j = Json::object();
            j["message"] = e.message;
            j["level"] = orNull(e.level);
            j["timestamp"] = orNull(e.timestamp);
            return j;
        });
    case CardValueType::statusGroup:
        return Json::object(
            { { "services",
                mapped(value.get<CardValueType::statusGroup>().services, [](const StatusGroupItem &s) {
                    Json j = Json::object();
                    j["label"] = s.label;
                    // The service status is written as its name through rawValue.
                    j["status"] = rawValue(s.status);
                    return j;
                }) } });
    case CardValueType::avatarGroup:
        return Json::object(
            { { "users", mapped(value.get<CardValueType::avatarGroup>().users, [](const AvatarUser &u) {
                    Json j = Json::object();
                    j["name"] = u.name;
                    // A user without a status gets an explicit null, so the "status" key is always
                    // there.
                    j["status"] = u.status ? Json(rawValue(*u.status)) : Json(nullptr);
                    return j;
                }) } });
    // previous and delta are always present, as null when unset, so a value read from a bare
    // number still writes both keys.
    case CardValueType::metricDelta: {
        const MetricDeltaData &m = value.get<CardValueType::metricDelta>();
        Json j = Json::object();
        j["current"] = m.current;
        j["previous"] = orNull(m.previous);
        j["delta"] = orNull(m.delta);
        return j;
    }
    case CardValueType::table:
        return tableJson(value.get<CardValueType::table>());
    case CardValueType::checklist:
        return mapped(value.get<CardValueType::checklist>(), [](const ChecklistItem &row) {
            Json j = Json::object();
            j["text"] = row.text;
            j["completed"] = row.completed;
            return j;
        });
    case CardValueType::pipeline:
        return Json::object(
            { { "tasks", mapped(value.get<CardValueType::pipeline>().tasks, [](const PipelineTask &t) {
                    Json j = Json::object();
                    j["title"] = t.title;
                    j["status"] = rawValue(t.status);
                    return j;
                }) } });
    case CardValueType::menu:
        return Json::object(
            { { "items", mapped(value.get<CardValueType::menu>().items, [](const MenuItemData &row) {
                    Json j = Json::object();
                    j["title"] = row.title;
                    j["value"] = orNull(row.value);
                    return j;
                }) } });
    case CardValueType::stages:
        return Json::object(
            { { "stages", mapped(value.get<CardValueType::stages>().stages, [](const StageItem &s) {
                    Json j = Json::object();
                    j["name"] = s.name;
                    // The stage status is written as stored, with no conversion through rawValue.
                    j["status"] = s.status;
                    return j;
                }) } });
    }
    // Reached only for a value outside the listed kinds.
    return nullptr;
}

} // namespace quillpane
