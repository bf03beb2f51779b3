/*
 * Declares the table payload. TableData.cpp reads it from JSON and writes it back, covering the
 * columns, the rows, and the optional header, stripe, compact and row-limit settings.
 */
#pragma once

#include "model/JsonFwd.h"
#include "model/TableColumn.h"
#include "model/TableRow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The payload of a table value.
struct TableData
{
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    std::optional<bool> showHeader;
    std::optional<bool> striped;
    std::optional<bool> compact;
    std::optional<std::int64_t> maxRows;

    static TableData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
