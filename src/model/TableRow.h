#pragma once

#include "model/JsonFwd.h"
#include "model/TableCell.h"
#include "model/Uuid.h"

#include <map>
#include <string>

namespace quillpane {

// One row of a table value: cells by column key. Cells for keys no column names are kept.
struct TableRow
{
    // Stored identity; reading generates a fresh random one when "id" is not a UUID text.
    Uuid id = Uuid::random();
    // Ordered by key so that equal rows encode to identical bytes.
    std::map<std::string, TableCell> cells;

    // Fails only when `json` is not an object: "cells" may be an object of cell objects or
    // of plain texts; any other shape gives a row without cells.
    static TableRow fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
