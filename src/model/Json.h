#pragma once

// The one entry point for reading JSON, and the strict readers every record uses.
// Every JSON document the program reads goes through parse(), which bounds nesting
// depth before nlohmann sees the bytes, so hostile input cannot exhaust the stack.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillpane {

// Insertion-ordered: records write their fields in declaration order, so equal values
// encode to identical bytes.
using Json = nlohmann::ordered_json;

// A decoding failure. what() is "<path>: <problem>" (or just the problem at the root).
class DecodeError : public std::runtime_error
{
public:
    DecodeError(std::string path, std::string problem);
    const std::string &path() const { return m_path; }
    const std::string &problem() const { return m_problem; }

private:
    std::string m_path;
    std::string m_problem;
};

// An encoding failure: the value holds a number that is not finite, which JSON cannot carry.
class EncodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace json {

inline constexpr int kMaxDepth = 512;

// Parses one JSON document. Throws DecodeError on syntax errors, trailing garbage,
// or nesting deeper than kMaxDepth.
Json parse(std::string_view text);
// Same, with the library's parse callback, which may leave values out as they are read so that
// they never take memory (see nlohmann's parser_callback_t).
Json parse(std::string_view text, const Json::parser_callback_t &callback);
// Same, without throwing: nullopt and the reason in *error.
std::optional<Json> tryParse(std::string_view text, std::string *error = nullptr);
// Deepest nesting of arrays/objects in text, counting only brackets outside strings.
int nestingDepth(std::string_view text);

// Compact output, with invalid UTF-8 replaced rather than throwing. A number that is not
// finite has no JSON form: both throw EncodeError rather than write something else.
std::string dump(const Json &value);
std::string dumpPretty(const Json &value, int indent = 2);
// The compact text of a value for ids, comparisons and messages, where nothing is read
// back: never throws, a non-finite number shows as null.
std::string describe(const Json &value);
// Appends what dump() writes of a Json holding `text`, byte for byte, without copying the
// text into one, and lays by room for `spare` bytes more: a text of megabytes goes into one
// buffer of its final size. Always valid UTF-8.
void appendQuoted(std::string &out, std::string_view text, std::size_t spare = 0);
// Appends a byte as a JSON string writes it: a quote, a backslash or a control character
// escaped (\n, \u001f…), any other byte as it stands.
void appendEscapedByte(std::string &out, unsigned char c);
// Number text as a JSON reader's number prints it: 42 and 42.0 give "42", 2.5 gives "2.5".
std::string numberText(const Json &number);

std::string typeName(const Json &value);

// The same value with the members of every object in byte order of their keys.
Json sortedKeys(const Json &value);
// The same, moving the values (a large text is not copied).
Json sortedKeys(Json &&value);

// Path building: "items" + 3 -> "items[3]"; "value" + "lat" -> "value.lat".
std::string childPath(const std::string &path, std::string_view key);
std::string indexPath(const std::string &path, std::size_t index);

// The integer rule shared by every record and AnyCodable: an integral JSON number, or a
// whole-valued float, that fits in int64 (x >= -2^63 && x < 2^63).
bool isInt64(const Json &value);
std::optional<std::int64_t> toInt64(const Json &value);

// Strict conversions of a single value; `path` names it in errors.
std::string asString(const Json &value, const std::string &path);
bool asBool(const Json &value, const std::string &path);
std::int64_t asInt64(const Json &value, const std::string &path);
double asDouble(const Json &value, const std::string &path);
void requireObject(const Json &value, const std::string &path);
void requireArray(const Json &value, const std::string &path);

[[noreturn]] void fail(const std::string &path, const std::string &problem);

// Writes `key` only when the value is present, so absent optionals stay out of the output.
template<typename T> void putIfPresent(Json &out, const char *key, const std::optional<T> &value)
{
    if (value)
        out[key] = *value;
}

// Same, for members nlohmann cannot convert by itself (or would convert differently, as
// enums become numbers): writes encode(*value). encode may be a member function pointer.
template<typename T, typename Encode>
void putIfPresent(Json &out, const char *key, const std::optional<T> &value, Encode &&encode)
{
    if (value)
        out[key] = std::invoke(std::forward<Encode>(encode), *value);
}

// The usual encoder: the value's own free toJson(), found through its namespace.
inline constexpr auto viaToJson = [](const auto &value) {
    return toJson(value);
};

// Reads the members of one JSON object. Null counts as absent; a present value of the
// wrong type fails even for optional keys.
class ObjectReader
{
public:
    ObjectReader(const Json &object, std::string path = {});

    const Json &object() const { return m_object; }
    const std::string &path() const { return m_path; }
    std::string pathOf(std::string_view key) const { return childPath(m_path, key); }

    // nullptr when the key is missing or null.
    const Json *find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    const Json &require(std::string_view key) const;

    std::string requireString(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    bool requireBool(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    std::int64_t requireInt64(std::string_view key) const;
    std::optional<std::int64_t> optionalInt64(std::string_view key) const;
    double requireDouble(std::string_view key) const;
    std::optional<double> optionalDouble(std::string_view key) const;
    ObjectReader requireObject(std::string_view key) const;
    std::optional<ObjectReader> optionalObject(std::string_view key) const;

    // Arrays read element by element; any failing element fails the whole list.
    template<typename T>
    std::vector<T> requireArray(std::string_view key,
                                const std::function<T(const Json &, const std::string &)> &read) const
    {
        return readArray<T>(require(key), pathOf(key), read);
    }
    template<typename T>
    std::optional<std::vector<T>>
    optionalArray(std::string_view key, const std::function<T(const Json &, const std::string &)> &read) const
    {
        const Json *v = find(key);
        if (!v)
            return std::nullopt;
        return readArray<T>(*v, pathOf(key), read);
    }

    template<typename T>
    static std::vector<T> readArray(const Json &array, const std::string &path,
                                    const std::function<T(const Json &, const std::string &)> &read)
    {
        json::requireArray(array, path);
        std::vector<T> out;
        out.reserve(array.size());
        for (std::size_t i = 0; i < array.size(); ++i)
            out.push_back(read(array[i], indexPath(path, i)));
        return out;
    }

private:
    const Json &m_object;
    std::string m_path;
};

} // namespace json
} // namespace quillpane
