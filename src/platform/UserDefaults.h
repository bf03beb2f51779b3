#pragma once

#include "model/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillpane {

// One user-defaults domain: a flat map from key to a typed value. Values keep their JSON
// kind (Boolean, integer, double, text, array, object), so "stored object that is a Boolean"
// checks work on value(). A value that is stored as encoded JSON data (such as
// "cardConfigs") is held as that JSON value itself: use value()/setValue() for it.
// Writes are not checked by callers; an implementation reports its own failures.
class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    // The stored value, or nullopt when the key is absent.
    virtual std::optional<Json> value(const std::string &key) const = 0;
    virtual void setValue(const std::string &key, const Json &value) = 0;
    // Stores what `build` makes under `key`. A domain that writes its file on a thread of its
    // own calls `build` there, at each write, and keeps `build` in place of the value: for a
    // large value rewritten often and read by other programs, whose making must not hold up
    // the caller. `build` owns what it reads and may run on any thread. Other domains build
    // the value at once and store it as setValue does.
    using Builder = std::function<Json()>;
    virtual void setValueBuilder(const std::string &key, Builder build) { setValue(key, build()); }
    virtual void remove(const std::string &key) = 0;
    // Returns once every change made so far is stored (at once where stores are immediate).
    virtual void flush() {}

    bool contains(const std::string &key) const { return value(key).has_value(); }

    // Typed readings. Absent keys read as false / 0 / 0.0 / nullopt; numbers and Booleans
    // convert into each other; text is only ever read as text.
    bool boolValue(const std::string &key) const;
    std::int64_t integerValue(const std::string &key) const;
    double doubleValue(const std::string &key) const;
    std::optional<std::string> stringValue(const std::string &key) const;

    void setBool(const std::string &key, bool v);
    void setInteger(const std::string &key, std::int64_t v);
    // A non-finite double has no JSON form; it is refused (logged) rather than stored as null.
    void setDouble(const std::string &key, double v);
    void setString(const std::string &key, const std::string &v);
};

} // namespace quillpane
