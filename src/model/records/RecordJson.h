#pragma once

// Coding helpers shared by the card-definition records. Included from .cpp files only.

#include "model/Json.h"
#include "model/Uuid.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane::recordjson {

// A UUID text in either letter case; anything else fails.
inline Uuid readUuid(const Json &value, const std::string &path)
{
    auto text = json::asString(value, path);
    auto uuid = Uuid::parse(text);
    if (!uuid)
        json::fail(path, "attempted to decode UUID from invalid UUID string");
    return *uuid;
}

// Upper-case 36-character form.
inline Json writeUuid(const Uuid &uuid)
{
    return Json(uuid.toString());
}

template<typename T> Json writeList(const std::vector<T> &items)
{
    Json out = Json::array();
    for (const auto &item : items)
        out.push_back(toJson(item));
    return out;
}

template<typename T> std::function<T(const Json &, const std::string &)> reader()
{
    return [](const Json &v, const std::string &p) {
        return T::fromJson(v, p);
    };
}

using json::putIfPresent;

} // namespace quillpane::recordjson
