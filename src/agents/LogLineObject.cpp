#include "agents/LogLineObject.h"

#include "model/Text.h"

#include <cmath>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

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
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            throw WrongType {};
        return static_cast<std::int64_t>(u);
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double d = value.get_double().value_unsafe();
        if (!std::isfinite(d) || d != std::trunc(d) || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw WrongType {};
        return static_cast<std::int64_t>(d);
    }
    default:
        throw WrongType {};
    }
}

} // namespace

namespace {

#ifdef __x86_64__
// The same search thirty-two places at a time, on processors that have AVX2.
__attribute__((target("avx2"))) bool containsWide(std::string_view text, std::string_view needle, std::size_t &i)
{
    const std::size_t n = needle.size();
    const std::size_t starts = text.size() - n + 1;
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    for (; i + 32 <= starts; i += 32) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text.data() + i));
        const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text.data() + i + n - 1));
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(head, first), _mm256_cmpeq_epi8(tail, last))));
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(text.data() + at + 1, needle.data() + 1, n - 2) == 0)
                return true;
        }
    }
    return false;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

bool contains(std::string_view text, std::string_view needle)
{
    const std::size_t n = needle.size();
    if (text.size() < n)
        return false;
    const std::size_t starts = text.size() - n + 1;
    std::size_t i = 0;
#ifdef __x86_64__
    if (kHasAvx2 && containsWide(text, needle, i))
        return true;
#endif
#ifdef __SSE2__
    // Places where the needle's first and last bytes both match, sixteen at a time; only
    // those are compared whole.
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; i + 16 <= starts; i += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i + n - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(text.data() + at + 1, needle.data() + 1, n - 2) == 0)
                return true;
        }
    }
#endif
    for (; i < starts; ++i)
        if (text[i] == needle.front() && std::memcmp(text.data() + i, needle.data(), n) == 0)
            return true;
    return false;
}

std::optional<simdjson::dom::element> FastObject::find(std::string_view key) const
{
    std::optional<simdjson::dom::element> found;
    for (const simdjson::dom::key_value_pair member : m_object)
        if (member.key == key)
            found = member.value;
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
    return FastObject(object);
}

const Json *StrictObject::find(std::string_view key) const
{
    const auto it = m_object.find(key);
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
    return std::string_view(value->get_ref<const std::string &>());
}

std::optional<std::int64_t> StrictObject::int64(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    const std::optional<std::int64_t> out = json::toInt64(*value);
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
    if (line.size() > kFastLineBytes)
        return parseStrict(line) ? Parsed::Strict : Parsed::Invalid;
    if (!padded) {
        m_copy.reserve(line.size() + simdjson::SIMDJSON_PADDING);
        m_copy.assign(line);
        line = m_copy;
    }
    simdjson::dom::element root;
    switch (m_parser.parse(line.data(), line.size(), false).get(root)) {
    case simdjson::SUCCESS:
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
    m_strict.reset();
    if (!text::isValidUtf8(line))
        return false;
    std::optional<Json> json = json::tryParse(line);
    if (!json || !json->is_object())
        return false;
    m_strict = std::move(json);
    return true;
}

} // namespace quillpane::logline
