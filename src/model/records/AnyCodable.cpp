/*
 * Holds one free-form JSON value as a tagged variant and converts it to and from JSON. fromJson
 * and toJson recurse through arrays and objects. Equality compares container contents rather than
 * the shared pointers that hold them.
 */
#include "model/records/AnyCodable.h"

#include "model/Json.h"

namespace quillpane {

const AnyCodable::Array *AnyCodable::array() const
{
    // Containers sit behind shared pointers to const, so the returned pointer aims into a value
    // that every copy shares and that no copy can change.
    auto p = std::get_if<std::shared_ptr<const Array>>(&m_value);
    return p ? p->get() : nullptr;
}

const AnyCodable::Object *AnyCodable::object() const
{
    auto p = std::get_if<std::shared_ptr<const Object>>(&m_value);
    return p ? p->get() : nullptr;
}

AnyCodable AnyCodable::fromJson(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // The shared integer rule: 3 and 3.0 are integers, 2^64-1 and 3.5 are doubles.
        if (auto i = json::toInt64(value))
            return AnyCodable(*i);
        return AnyCodable(value.get<double>());
    case Json::value_t::string:
        return AnyCodable(value.get<std::string>());
    case Json::value_t::boolean:
        return AnyCodable(value.get<bool>());
    case Json::value_t::array: {
        Array out;
        // Reserving the element count up front avoids reallocating while elements are appended.
        out.reserve(value.size());
        for (const auto &element : value)
            out.push_back(fromJson(element));
        return AnyCodable(std::move(out));
    }
    case Json::value_t::object: {
        Object out;
        // Keys go into a sorted map, so {"b":1,"a":2} is written back as {"a":2,"b":1}.
        for (auto it = value.begin(); it != value.end(); ++it)
            out.insert_or_assign(it.key(), fromJson(it.value()));
        return AnyCodable(std::move(out));
    }
    case Json::value_t::null:
        return AnyCodable();
    default:
        // Any other value type, such as a binary or discarded value, fails the read.
        json::fail({}, "Unsupported type");
    }
}

// Containers are compared by content, not by pointer, so two separately parsed equal arrays
// compare equal.
bool operator==(const AnyCodable &a, const AnyCodable &b)
{
    // Different kinds are unequal even when the numbers match: integer 3 and double 3.5 differ by
    // value, and integer 3 and double 3.0 differ by kind.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case AnyCodable::Kind::Array:
        return *a.array() == *b.array();
    case AnyCodable::Kind::Object:
        return *a.object() == *b.object();
    default:
        // Scalars and null compare through the variant, which checks both the alternative and the
        // value.
        return a.m_value == b.m_value;
    }
}

// Writes each kind as the matching JSON type and recurses into containers. Reading with fromJson
// and then writing here gives back the same JSON, apart from object key order and whole floats
// such as 3.0, which come back as 3.
Json toJson(const AnyCodable &value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::Integer:
        return Json(*value.integer());
    case AnyCodable::Kind::Double:
        return Json(*value.number());
    case AnyCodable::Kind::String:
        return Json(*value.string());
    case AnyCodable::Kind::Bool:
        return Json(*value.boolean());
    case AnyCodable::Kind::Array: {
        Json out = Json::array();
        for (const auto &element : *value.array())
            out.push_back(toJson(element));
        return out;
    }
    case AnyCodable::Kind::Object: {
        Json out = Json::object();
        for (const auto &[key, member] : *value.object())
            out[key] = toJson(member);
        return out;
    }
    case AnyCodable::Kind::Null:
        break;
    }
    // Null, and any value outside the listed kinds, becomes JSON null.
    return Json(nullptr);
}

void to_json(Json &out, const AnyCodable &value)
{
    out = toJson(value);
}

void from_json(const Json &in, AnyCodable &value)
{
    value = AnyCodable::fromJson(in);
}

} // namespace quillpane
