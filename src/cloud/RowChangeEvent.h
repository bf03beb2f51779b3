#pragma once

// One change of a table row as the realtime channel delivers it.

#include "model/Json.h"

namespace quillpane {

struct RowChangeEvent
{
    enum class Kind { insert, update, deletion };

    Kind kind = Kind::insert;
    // Column name to JSON value, as objects: the new values of an insert or an update, the
    // old values of a deletion (a deletion carries no new values).
    Json newValues = Json::object();
    Json oldValues = Json::object();
};

} // namespace quillpane
