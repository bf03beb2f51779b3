/*
 * Gives a line-reading function one interface over two JSON parsers: LineParser::parse tries
 * simdjson on lines up to kFastLineBytes, padding a copy when needed, and hands the lines it
 * cannot decide to the general JSON library. FastObject and StrictObject then read members alike:
 * a null or missing member is absent, and a present one of another type throws WrongType, which
 * LineParser::read catches to reject the line.
 */
#include "agents/LogLineObject.h"

#include "model/Text.h"

#include <cmath>


namespace quillpane::logline {

namespace {

std::string_view asString(simdjson::dom::element value)
{
    std::string_view out;
    if (value.get_string().get(out))
        throw WrongType {};
    return out;
}

// Integers as the strict reader converts them: any number that is a whole value within the
// signed 64-bit range, written as an integer or not.
std::int64_t asInt64(simdjson::dom::element value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return value.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: {
        const std::uint64_t u = value.get_uint64().value_unsafe();
        // 2^63 and above do not fit a signed 64-bit integer, so 9223372036854775808 throws.
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            throw WrongType {};
        return static_cast<std::int64_t>(u);
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double d = value.get_double().value_unsafe();
        // 3.0 gives 3, while 3.5, infinity or 1e19 throw; the lower bound -2^63 is exact in a
        // double and included, and the upper bound 2^63 is excluded.
        if (!std::isfinite(d) || d != std::trunc(d) || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw WrongType {};
        return static_cast<std::int64_t>(d);
    }
    default:
        throw WrongType {};
    }
}

} // namespace

FastObject::FastObject(simdjson::dom::object object)
    : m_object(object)
{
    for (const simdjson::dom::key_value_pair member : m_object) {
        // A 25th member stops the gathering, and find then walks the whole object for each lookup.
        if (m_count == kGathered) {
            m_overflow = true;
            break;
        }
        m_members[m_count++] = Member { member.key, member.value };
    }
}

std::optional<simdjson::dom::element> FastObject::find(std::string_view key) const
{
    std::optional<simdjson::dom::element> found;
    if (m_overflow) {
        // The walk does not stop at a match, so a key written twice yields its last value.
        for (const simdjson::dom::key_value_pair member : m_object)
            if (member.key == key)
                found = member.value;
    } else {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_members[i].key == key)
                found = m_members[i].value;
    }
    if (found && found->is_null())
        return std::nullopt;
    return found;
}

std::string_view FastObject::requireString(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        throw WrongType {};
    return asString(*value);
}

std::optional<std::string_view> FastObject::string(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        return std::nullopt;
    return asString(*value);
}

std::optional<std::int64_t> FastObject::int64(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        return std::nullopt;
    return asInt64(*value);
}

std::optional<FastObject> FastObject::object(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        return std::nullopt;
    simdjson::dom::object object;
    if (value->get_object().get(object))
        throw WrongType {};
    // The nested object gathers its own members.
    return FastObject(object);
}

const Json *StrictObject::find(std::string_view key) const
{
    const auto it = m_object.find(key);
    // Null is treated as missing, as in FastObject::find.
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::string_view StrictObject::requireString(std::string_view key) const
{
    const auto value = string(key);
    if (!value)
        throw WrongType {};
    return *value;
}

std::optional<std::string_view> StrictObject::string(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw WrongType {};
    // The view points into the string held by the parsed document.
    return std::string_view(value->get_ref<const std::string &>());
}

std::optional<std::int64_t> StrictObject::int64(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    const std::optional<std::int64_t> out = json::toInt64(*value);
    // A value that json::toInt64 cannot convert fails the line through WrongType.
    if (!out)
        throw WrongType {};
    return out;
}

std::optional<StrictObject> StrictObject::object(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        throw WrongType {};
    return StrictObject(*value);
}

// The parser's capacity may grow up to kFastLineBytes; allocate starts it at 4096 bytes.
LineParser::LineParser()
    : m_parser(kFastLineBytes)
{
    // Nesting as deep as the strict reader allows, and no deeper.
    if (m_parser.allocate(4096, json::kMaxDepth) != simdjson::SUCCESS)
        throw std::bad_alloc();
}

LineParser::Parsed LineParser::parse(std::string_view line, bool padded)
{
    // The strict reader skips one byte order mark at the very start.
    if (line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3);
    // Such lines exceed the fast parser's maximum capacity, so they go to the strict reader
    // directly.
    if (line.size() > kFastLineBytes)
        return parseStrict(line) ? Parsed::Strict : Parsed::Invalid;
    // simdjson reads up to SIMDJSON_PADDING bytes past the end, so an unpadded line is copied into
    // m_copy with that much spare capacity; m_copy is reused, so its allocation only grows.
    if (!padded) {
        m_copy.reserve(line.size() + simdjson::SIMDJSON_PADDING);
        m_copy.assign(line);
        line = m_copy;
    }
    simdjson::dom::element root;
    // The false argument tells simdjson that the buffer already carries its padding, so the line
    // is read in place without a copy.
    switch (m_parser.parse(line.data(), line.size(), false).get(root)) {
    case simdjson::SUCCESS:
        // A valid document that is not an object, such as [1] or 42, is invalid; m_fast stays
        // valid only until the next parse.
        if (root.get_object().get(m_fast))
            return Parsed::Invalid;
        return Parsed::Fast;
    // What makes a line plainly not JSON, or not in UTF-8, fails it for both readers.
    case simdjson::TAPE_ERROR:
    case simdjson::DEPTH_ERROR:
    case simdjson::STRING_ERROR:
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
    case simdjson::UTF8_ERROR:
    case simdjson::EMPTY:
    case simdjson::UNESCAPED_CHARS:
    case simdjson::UNCLOSED_STRING:
    case simdjson::TRAILING_CONTENT:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
        return Parsed::Invalid;
    // Numbers past 64 bits, and anything unforeseen, the strict reader decides.
    default:
        return parseStrict(line) ? Parsed::Strict : Parsed::Invalid;
    }
}

bool LineParser::parseStrict(std::string_view line)
{
    // Cleared first, so that a failed line leaves no earlier document behind.
    m_strict.reset();
    if (!text::isValidUtf8(line))
        return false;
    std::optional<Json> json = json::tryParse(line);
    // Only a top-level object counts, as on the fast path.
    if (!json || !json->is_object())
        return false;
    m_strict = std::move(json);
    return true;
}

} // namespace quillpane::logline
