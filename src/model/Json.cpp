#include "model/Json.h"

#include "model/JsonPieces.h"
#include "model/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace {

// Builds the document from the parser's events, asking the callback about each value as the
// library's own callback parser does. That one looks through the whole enclosing container for
// the discarded value after every object or array ends, which costs the square of an array's
// length (200,000 small objects took 20 s); here a value left out is never put in, and a
// container the callback drops at its end is always its parent's last member.
class CallbackBuilder
{
public:
    using Event = Json::parse_event_t;

    explicit CallbackBuilder(const Json::parser_callback_t &callback)
        : m_callback(callback)
    {
    }

    Json take() { return std::move(m_root); }

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool v) { return scalar(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return scalar(Json(v)); }
    bool string(Json::string_t &v) { return scalar(Json(std::move(v))); }
    bool binary(Json::binary_t &v) { return scalar(Json::binary(v)); }

    bool start_object(std::size_t) { return open(Json::value_t::object, Event::object_start); }
    bool start_array(std::size_t) { return open(Json::value_t::array, Event::array_start); }
    bool end_object() { return close(Event::object_end); }
    bool end_array() { return close(Event::array_end); }

    bool key(Json::string_t &k)
    {
        if (m_skipping > 0)
            return true;
        Json name(k);
        m_skipNext = !m_callback(depth(), Event::key, name);
        m_key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &e)
    {
        throw DecodeError({}, std::string("invalid JSON: ") + e.what());
    }

private:
    int depth() const { return static_cast<int>(m_stack.size()); }

    // Whether the value now beginning is left out because its container or its key was.
    bool leftOut()
    {
        if (m_skipping > 0)
            return true;
        if (m_skipNext) {
            m_skipNext = false;
            return true;
        }
        return false;
    }

    Json *place(Json value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json &member = parent[m_key];
        member = std::move(value);
        return &member;
    }

    bool scalar(Json value)
    {
        if (leftOut())
            return true;
        if (m_callback(depth(), Event::value, value))
            place(std::move(value));
        return true;
    }

    bool open(Json::value_t kind, Event event)
    {
        if (leftOut()) {
            ++m_skipping;
            return true;
        }
        Json marker(Json::value_t::discarded);
        if (!m_callback(depth(), event, marker)) {
            m_skipping = 1;
            return true;
        }
        m_stack.push_back(place(Json(kind)));
        return true;
    }

    bool close(Event event)
    {
        if (m_skipping > 0) {
            --m_skipping;
            return true;
        }
        Json *closed = m_stack.back();
        m_stack.pop_back();
        if (m_callback(depth(), event, *closed))
            return true;
        // Dropped at its end: the last element of an array, a member of an object (the last
        // one unless a key came twice).
        if (m_stack.empty()) {
            m_root = Json(Json::value_t::discarded);
        } else if (Json &parent = *m_stack.back(); parent.is_array()) {
            parent.erase(parent.size() - 1);
        } else {
            for (auto it = parent.end(); it != parent.begin();)
                if (&*--it == closed) {
                    parent.erase(it);
                    break;
                }
        }
        return true;
    }

    const Json::parser_callback_t &m_callback;
    Json m_root = Json(Json::value_t::discarded);
    std::vector<Json *> m_stack;
    std::string m_key;
    bool m_skipNext = false;
    int m_skipping = 0; // depth inside a container left out
};

} // namespace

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
        if (!callback)
            return Json::parse(text.begin(), text.end());
        CallbackBuilder builder(callback);
        Json::sax_parse(text.begin(), text.end(), &builder);
        Json parsed = builder.take();
        // A document left out whole reads as null, as with the library's own parser.
        return parsed.is_discarded() ? Json(nullptr) : parsed;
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

void appendEscapedByte(std::string &out, unsigned char c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        if (c < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            const char escaped[] = { '\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF] };
            out.append(escaped, sizeof escaped);
        } else {
            out += static_cast<char>(c);
        }
    }
}

namespace {

// What the library writes for a binary value in an indented document depends on its place; a
// parsed document never holds one, so such a document is left to the library whole.
bool holdsBinary(const Json &value)
{
    if (value.is_binary())
        return true;
    if (value.is_structured()) {
        for (const Json &child : value) {
            if (holdsBinary(child))
                return true;
        }
    }
    return false;
}

// Bytes a JSON string holds as they are: none of quote, backslash, a control character or a
// byte of a multi-byte character (those are looked at one by one).
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> plain {};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// Whether any of the eight bytes at p is not plain (see kPlainBytes): a control character, a
// quote, a backslash or a byte of 0x80 and above.
bool needsALook(const unsigned char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
    const std::uint64_t belowSpace = (word - ones * 0x20) & ~word & highs;
    return ((belowSpace | word) & highs) || hasZeroByte(word ^ (ones * '"')) || hasZeroByte(word ^ (ones * '\\'));
}

// The length of the valid UTF-8 character at p (its first byte 0x80 or above), or 0 when the
// bytes there are not one: no overlong form, no surrogate, nothing past U+10FFFF.
std::size_t utf8Length(const unsigned char *p, const unsigned char *end)
{
    const auto continuation = [&](std::size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return p + at < end && p[at] >= low && p[at] <= high;
    };
    const unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// A string as the library writes it (no ASCII-only escapes, invalid UTF-8 replaced), copying
// runs of plain bytes at once: the library walks every byte through its UTF-8 decoder, which
// makes a long text several times dearer to write than to copy. A text that is not valid
// UTF-8 is left to the library, whose replacements it must match.
void appendString(std::string &out, std::string_view text)
{
    const std::size_t start = out.size();
    out += '"';
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = p + text.size();
    const auto *run = p;
    const auto flush = [&] { out.append(reinterpret_cast<const char *>(run), static_cast<std::size_t>(p - run)); };
    while (p < end) {
        // Eight bytes at a time while none of them needs a look of its own.
        while (end - p >= 8 && !needsALook(p))
            p += 8;
        if (p == end)
            break;
        const unsigned char c = *p;
        if (kPlainBytes[c]) {
            ++p;
            continue;
        }
        flush();
        if (c >= 0x80) {
            const std::size_t length = utf8Length(p, end);
            if (length == 0) {
                out.resize(start);
                out += Json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                return;
            }
            out.append(reinterpret_cast<const char *>(p), length);
            p += length;
            run = p;
            continue;
        }
        appendEscapedByte(out, c);
        ++p;
        run = p;
    }
    flush();
    out += '"';
}

// The library's indented layout (members and elements one a line, empty ones as {} and []),
// gathered in `text` and handed on in pieces when there is a sink.
class PrettyWriter
{
public:
    PrettyWriter(std::size_t indent, const TextSink *sink)
        : m_indent(indent)
        , m_sink(sink)
    {
    }

    std::string text;

    // False when the sink stopped the writing.
    bool write(const Json &value, std::size_t level)
    {
        switch (value.type()) {
        case Json::value_t::object:
        case Json::value_t::array: {
            const bool object = value.is_object();
            if (value.empty()) {
                text += object ? "{}" : "[]";
                return true;
            }
            text += object ? "{\n" : "[\n";
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first)
                    text += ",\n";
                first = false;
                text.append(m_indent * (level + 1), ' ');
                if (object) {
                    appendString(text, it.key());
                    text += ": ";
                }
                if (!write(it.value(), level + 1) || !handOnAbove(kPieceBytes))
                    return false;
            }
            text += '\n';
            text.append(m_indent * level, ' ');
            text += object ? '}' : ']';
            return true;
        }
        case Json::value_t::string:
            appendString(text, value.get_ref<const std::string &>());
            return true;
        default:
            text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return true;
        }
    }

    // Hands on what is gathered once it reaches `bytes`.
    bool handOnAbove(std::size_t bytes)
    {
        if (!m_sink || text.size() < bytes || text.empty())
            return true;
        if (!(*m_sink)(text))
            return false;
        text.clear(); // keeps its room for the next piece
        return true;
    }

private:
    static constexpr std::size_t kPieceBytes = 1024 * 1024;

    std::size_t m_indent;
    const TextSink *m_sink;
};

} // namespace

std::string dumpPretty(const Json &value, int indent)
{
    requireFinite(value);
    if (indent < 0 || holdsBinary(value))
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    // The library's own text, written faster: a state cache or widget snapshot near what cards
    // may keep is tens of megabytes of text.
    PrettyWriter writer(static_cast<std::size_t>(indent), nullptr);
    writer.write(value, 0);
    return std::move(writer.text);
}

bool writePretty(const Json &value, const TextSink &sink, int indent, int depth)
{
    requireFinite(value);
    if (indent < 0 || holdsBinary(value)) {
        const std::string text = value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
        return sink(text);
    }
    PrettyWriter writer(static_cast<std::size_t>(indent), &sink);
    return writer.write(value, static_cast<std::size_t>(std::max(depth, 0))) && writer.handOnAbove(1);
}

std::string describe(const Json &value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendQuoted(std::string &out, std::string_view text, std::size_t spare)
{
    // Room for the text as it stands: most texts need no escape, and one that does grows the
    // buffer once more at most.
    out.reserve(out.size() + text.size() + 2 + spare);
    appendString(out, text);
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

Json sortedKeys(Json &&value)
{
    if (value.is_array()) {
        for (Json &element : value)
            element = sortedKeys(std::move(element));
        return std::move(value);
    }
    if (!value.is_object())
        return std::move(value);
    // The keys of an object's members cannot be moved in place: the members are moved out.
    auto &members = static_cast<Json::object_t::Container &>(value.get_ref<Json::object_t &>());
    std::vector<std::size_t> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&members](std::size_t a, std::size_t b) { return members[a].first < members[b].first; });
    Json out = Json::object();
    auto &sorted = static_cast<Json::object_t::Container &>(out.get_ref<Json::object_t &>());
    sorted.reserve(members.size());
    for (const std::size_t i : order)
        sorted.emplace_back(members[i].first, sortedKeys(std::move(members[i].second)));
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
