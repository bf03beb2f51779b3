/*
 * Turns a defaults domain's stored JSON values into typed readings, and wraps typed writes as JSON
 * for setValue. Each reader calls value() once and converts by JSON kind. It falls back to a zero
 * value when the key is absent or holds a kind it does not convert.
 */
#include "platform/UserDefaults.h"
#include "model/ConsoleLog.h"

#include <QtGlobal>

#include <cmath>

namespace quillpane {

bool UserDefaults::boolValue(const std::string &key) const
{
    const auto v = value(key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    // Any number, integer or float, reads true unless it equals zero, so 0.5 reads true.
    if (v->is_number())
        return v->get<double>() != 0.0;
    return false;
}

std::int64_t UserDefaults::integerValue(const std::string &key) const
{
    const auto v = value(key);
    if (!v)
        return 0;
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    if (v->is_number_integer())
        return v->get<std::int64_t>();
    if (v->is_number_float()) {
        // Truncates toward zero first, so 2.9 reads 2 and -2.9 reads -2; the bounds are the int64
        // range written as doubles.
        const double d = std::trunc(v->get<double>());
        // Out of range (or NaN) reads as 0 rather than undefined behaviour.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
    }
    return 0;
}

double UserDefaults::doubleValue(const std::string &key) const
{
    const auto v = value(key);
    if (!v)
        return 0.0;
    if (v->is_boolean())
        return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_number())
        return v->get<double>();
    return 0.0;
}

std::optional<std::string> UserDefaults::stringValue(const std::string &key) const
{
    const auto v = value(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

void UserDefaults::setBool(const std::string &key, bool v)
{
    setValue(key, Json(v));
}

void UserDefaults::setInteger(const std::string &key, std::int64_t v)
{
    setValue(key, Json(v));
}

void UserDefaults::setDouble(const std::string &key, double v)
{
    // Infinity and NaN are dropped before setValue, so the key keeps whatever it held before.
    if (!std::isfinite(v)) {
        printLine("UserDefaults: refusing to store a non-finite number under \"" + key + "\"");
        return;
    }
    setValue(key, Json(v));
}

void UserDefaults::setString(const std::string &key, const std::string &v)
{
    setValue(key, Json(v));
}

} // namespace quillpane
