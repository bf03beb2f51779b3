#pragma once

// The JSON object of one agent log line, read by the fast reader or by the strict one. Only
// the agents' line readers include this: it brings in the fast parser's header.

#include "model/Json.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane::logline {

// A present member of the wrong type: the whole line fails.
struct WrongType
{
};

// Members of one object as the strict decoding rules read them: a missing or null member is
// absent; a present one of the wrong type throws WrongType. A key written twice counts with
// its last value. Texts are views into the parsed line, valid until the next line is parsed.
class FastObject
{
public:
    explicit FastObject(simdjson::dom::object object);

    std::string_view requireString(std::string_view key) const;
    std::optional<std::string_view> string(std::string_view key) const;
    std::optional<std::int64_t> int64(std::string_view key) const;
    std::optional<FastObject> object(std::string_view key) const;

private:
    std::optional<simdjson::dom::element> find(std::string_view key) const;

    // The members gathered in one walk, so that each lookup compares names only; an object
    // with more members is walked again for each lookup.
    static constexpr std::size_t kGathered = 24;
    struct Member
    {
        std::string_view key;
        simdjson::dom::element value;
    };
    simdjson::dom::object m_object;
    std::array<Member, kGathered> m_members;
    std::size_t m_count = 0;
    bool m_overflow = false;
};

// The same reading over a document of the general JSON library.
class StrictObject
{
public:
    explicit StrictObject(const Json &object)
        : m_object(object)
    {
    }

    std::string_view requireString(std::string_view key) const;
    std::optional<std::string_view> string(std::string_view key) const;
    std::optional<std::int64_t> int64(std::string_view key) const;
    std::optional<StrictObject> object(std::string_view key) const;

private:
    const Json *find(std::string_view key) const;

    const Json &m_object;
};

// Parses log lines one at a time and hands the top-level object to a reading function, which
// is written once for both object kinds. A line counts only as one JSON object in valid
// UTF-8; anything else, or a WrongType thrown by the reading, gives none. The fast parser
// takes every line it reads exactly as the strict one does; a line it cannot decide (a number
// beyond 64 bits, which the strict reader takes as a double; a line longer than
// kFastLineBytes) goes to the strict one. Not thread-safe: one per thread.
class LineParser
{
public:
    // Longer lines are rare and would grow the fast parser's buffers to ten times their size.
    static constexpr std::size_t kFastLineBytes = 1 << 20;

    LineParser();

    // `padded`: at least simdjson::SIMDJSON_PADDING readable bytes follow the line.
    template<typename Read>
    auto read(std::string_view line, bool padded, Read read) -> decltype(read(std::declval<const StrictObject &>()))
    {
        const Parsed parsed = parse(line, padded);
        if (parsed == Parsed::Invalid)
            return std::nullopt;
        try {
            if (parsed == Parsed::Fast)
                return read(FastObject(m_fast));
            return read(StrictObject(*m_strict));
        } catch (const WrongType &) {
            return std::nullopt;
        }
    }

    // The strict reader alone.
    template<typename Read>
    auto readStrict(std::string_view line, Read read) -> decltype(read(std::declval<const StrictObject &>()))
    {
        if (!parseStrict(line))
            return std::nullopt;
        try {
            return read(StrictObject(*m_strict));
        } catch (const WrongType &) {
            return std::nullopt;
        }
    }

private:
    enum class Parsed { Invalid, Fast, Strict };
    Parsed parse(std::string_view line, bool padded);
    bool parseStrict(std::string_view line);

    simdjson::dom::parser m_parser;
    simdjson::dom::object m_fast;
    std::optional<Json> m_strict;
    // A padded copy of a line that came without padding.
    std::string m_copy;
};

} // namespace quillpane::logline
