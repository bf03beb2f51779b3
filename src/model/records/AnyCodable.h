#pragma once

// One free-form JSON value (item values, action bodies, MCP parameters and results).
// Whole numbers that fit in int64 are always held as integers, so readers that ask for a
// double alone do not accept them.

#include "model/JsonFwd.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillpane {

class AnyCodable
{
public:
    // Tested in this order when reading and writing.
    enum class Kind { Integer, Double, String, Bool, Array, Object, Null };

    using Array = std::vector<AnyCodable>;
    // Key order is not kept; a sorted map keeps encoding deterministic.
    using Object = std::map<std::string, AnyCodable, std::less<>>;

    AnyCodable() = default; // null
    AnyCodable(std::nullptr_t) { }
    AnyCodable(std::int64_t v)
        : m_value(v)
    {
    }
    AnyCodable(int v)
        : m_value(static_cast<std::int64_t>(v))
    {
    }
    AnyCodable(double v)
        : m_value(v)
    {
    }
    AnyCodable(bool v)
        : m_value(v)
    {
    }
    AnyCodable(std::string v)
        : m_value(std::move(v))
    {
    }
    AnyCodable(const char *v)
        : m_value(std::string(v))
    {
    }
    AnyCodable(Array v)
        : m_value(std::make_shared<const Array>(std::move(v)))
    {
    }
    AnyCodable(Object v)
        : m_value(std::make_shared<const Object>(std::move(v)))
    {
    }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // nullptr unless the value is of that kind.
    const std::int64_t *integer() const { return std::get_if<std::int64_t>(&m_value); }
    const double *number() const { return std::get_if<double>(&m_value); }
    const std::string *string() const { return std::get_if<std::string>(&m_value); }
    const bool *boolean() const { return std::get_if<bool>(&m_value); }
    const Array *array() const;
    const Object *object() const;

    // Never fails for parsed JSON: every JSON value is one of the seven kinds.
    static AnyCodable fromJson(const Json &value);

    friend bool operator==(const AnyCodable &a, const AnyCodable &b);

private:
    // Alternative order matches Kind. Nested containers are shared immutable values, so
    // copies are cheap.
    std::variant<std::int64_t, double, std::string, bool, std::shared_ptr<const Array>,
                 std::shared_ptr<const Object>, std::nullptr_t>
        m_value = nullptr;
};

Json toJson(const AnyCodable &value);
void to_json(Json &out, const AnyCodable &value);
void from_json(const Json &in, AnyCodable &value);

} // namespace quillpane
