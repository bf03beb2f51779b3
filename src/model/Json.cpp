#include "model/Json.h"

#include "model/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillpane {

DecodeError::DecodeError(std::string path, std::string problem)
    : std::runtime_error(path.empty() ? problem : path + ": " + problem)
    , m_path(std::move(path))
    , m_problem(std::move(problem))
{
}

namespace json {

int nestingDepth(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest)
                deepest = depth;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

Json parse(std::string_view text)
{
    return parse(text, nullptr);
}

Json parse(std::string_view text, const Json::parser_callback_t &callback)
{
    // The library ends its input at a NUL byte, which would take "{}\0anything" for "{}". No
    // JSON text holds a raw NUL, so one anywhere makes the text invalid.
    if (text.find('\0') != std::string_view::npos)
        fail({}, "invalid JSON: a NUL byte");
    if (nestingDepth(text) > kMaxDepth)
        fail({}, "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    try {
        return Json::parse(text.begin(), text.end(), callback);
    } catch (const nlohmann::json::exception &e) {
        fail({}, std::string("invalid JSON: ") + e.what());
    }
}

std::optional<Json> tryParse(std::string_view text, std::string *error)
{
    try {
        return parse(text);
    } catch (const DecodeError &e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

namespace {

void requireFinite(const Json &value)
{
    std::vector<const Json *> stack { &value };
    while (!stack.empty()) {
        const Json *v = stack.back();
        stack.pop_back();
        if (v->is_number_float() && !std::isfinite(v->get<double>()))
            throw EncodeError("A number that is not finite has no JSON form");
        if (v->is_structured())
            for (const Json &child : *v)
                stack.push_back(&child);
    }
}

} // namespace

std::string dump(const Json &value)
{
    requireFinite(value);
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dumpPretty(const Json &value, int indent)
{
    requireFinite(value);
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string describe(const Json &value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string numberText(const Json &number)
{
    if (number.is_number_integer())
        return number.dump();
    const double value = number.get<double>();
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15)
        return std::to_string(static_cast<long long>(value));
    return text::shortestDouble(value);
}

std::string typeName(const Json &value)
{
    if (value.is_number())
        return "number";
    return value.type_name();
}

Json sortedKeys(const Json &value)
{
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(sortedKeys(element));
        return out;
    }
    if (!value.is_object())
        return value;
    std::vector<std::pair<const std::string *, const Json *>> members;
    members.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it)
        members.emplace_back(&it.key(), &it.value());
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return *a.first < *b.first; });
    // Keys are unique and already in order: appended, without operator[]'s linear lookup.
    Json out = Json::object();
    auto &sorted = static_cast<Json::object_t::Container &>(out.get_ref<Json::object_t &>());
    sorted.reserve(members.size());
    for (const auto &[key, member] : members)
        sorted.emplace_back(*key, sortedKeys(*member));
    return out;
}

std::string childPath(const std::string &path, std::string_view key)
{
    if (path.empty())
        return std::string(key);
    std::string out = path;
    out += '.';
    out += key;
    return out;
}

std::string indexPath(const std::string &path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

void fail(const std::string &path, const std::string &problem)
{
    throw DecodeError(path, problem);
}

std::optional<std::int64_t> toInt64(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
        double d = value.get<double>();
        // 2^63 is exactly representable; the upper bound is exclusive.
        if (!std::isfinite(d) || d != std::trunc(d) ||
            !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

bool isInt64(const Json &value)
{
    return toInt64(value).has_value();
}

static std::string expected(const char *what, const Json &value)
{
    return std::string("expected ") + what + ", found " + typeName(value);
}

std::string asString(const Json &value, const std::string &path)
{
    if (!value.is_string())
        fail(path, expected("a string", value));
    return value.get<std::string>();
}

bool asBool(const Json &value, const std::string &path)
{
    if (!value.is_boolean())
        fail(path, expected("a boolean", value));
    return value.get<bool>();
}

std::int64_t asInt64(const Json &value, const std::string &path)
{
    if (!value.is_number())
        fail(path, expected("an integer", value));
    auto i = toInt64(value);
    if (!i)
        fail(path, "expected an integer within 64-bit range");
    return *i;
}

double asDouble(const Json &value, const std::string &path)
{
    if (!value.is_number())
        fail(path, expected("a number", value));
    return value.get<double>();
}

void requireObject(const Json &value, const std::string &path)
{
    if (!value.is_object())
        fail(path, expected("an object", value));
}

void requireArray(const Json &value, const std::string &path)
{
    if (!value.is_array())
        fail(path, expected("an array", value));
}

ObjectReader::ObjectReader(const Json &object, std::string path)
    : m_object(object)
    , m_path(std::move(path))
{
    json::requireObject(object, m_path);
}

const Json *ObjectReader::find(std::string_view key) const
{
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json &ObjectReader::require(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        fail(pathOf(key), "required key is missing");
    return *v;
}

std::string ObjectReader::requireString(std::string_view key) const
{
    return asString(require(key), pathOf(key));
}

std::optional<std::string> ObjectReader::optionalString(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    return asString(*v, pathOf(key));
}

bool ObjectReader::requireBool(std::string_view key) const
{
    return asBool(require(key), pathOf(key));
}

std::optional<bool> ObjectReader::optionalBool(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    return asBool(*v, pathOf(key));
}

std::int64_t ObjectReader::requireInt64(std::string_view key) const
{
    return asInt64(require(key), pathOf(key));
}

std::optional<std::int64_t> ObjectReader::optionalInt64(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    return asInt64(*v, pathOf(key));
}

double ObjectReader::requireDouble(std::string_view key) const
{
    return asDouble(require(key), pathOf(key));
}

std::optional<double> ObjectReader::optionalDouble(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    return asDouble(*v, pathOf(key));
}

ObjectReader ObjectReader::requireObject(std::string_view key) const
{
    return ObjectReader(require(key), pathOf(key));
}

std::optional<ObjectReader> ObjectReader::optionalObject(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    return ObjectReader(*v, pathOf(key));
}

} // namespace json
} // namespace quillpane
