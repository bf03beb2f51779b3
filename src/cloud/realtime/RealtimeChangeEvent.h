#pragma once

#include "model/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// One row change of a table, as the realtime channel delivers it: an insert or an update carries
// the row's new values in `record`, a deletion only the old ones in `oldRecord`.
struct RealtimeChangeEvent
{
    enum class Type { insert, update, deletion };

    Type type = Type::insert;
    std::string schema;
    std::string table;
    Json record = Json::object();
    Json oldRecord = Json::object();

    // "INSERT", "UPDATE", "DELETE".
    static std::string_view rawValue(Type type);
    static std::optional<Type> typeFromRawValue(std::string_view text);
};

} // namespace quillpane
