#pragma once

// Text coding shared by the records' enumerations: exact, case-sensitive matching against
// a fixed table. Included from .cpp files only (it pulls in the full JSON header).

#include "model/Json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillpane::enumtext {

template<typename E, std::size_t N> using Table = std::array<std::pair<E, std::string_view>, N>;

template<typename E, std::size_t N> std::string_view toText(const Table<E, N> &table, E value)
{
    for (const auto &[e, text] : table)
        if (e == value)
            return text;
    return {};
}

// For tables that cover every case; fallback only answers a value cast from outside the enum.
template<typename E, std::size_t N>
std::string_view toText(const Table<E, N> &table, E value, std::string_view fallback)
{
    std::string_view text = toText(table, value);
    return text.empty() ? fallback : text;
}

template<typename E, std::size_t N> std::optional<E> fromText(const Table<E, N> &table, std::string_view text)
{
    for (const auto &[e, t] : table)
        if (t == text)
            return e;
    return std::nullopt;
}

// Reads a JSON string naming one case; any other string, or a non-string, fails.
template<typename E, std::size_t N>
E fromJson(const Table<E, N> &table, const Json &value, const std::string &path, std::string_view typeName)
{
    std::string text = json::asString(value, path);
    if (auto e = fromText(table, text))
        return *e;
    json::fail(path, "cannot initialize " + std::string(typeName) + " from invalid value \"" + text + "\"");
}

// The same read for the card payloads' enumerations, whose failure reads
// "unknown <Type> value "<text>"".
template<typename E, std::size_t N>
E fromPayloadJson(const Table<E, N> &table, const Json &value, const std::string &path,
                  std::string_view typeName)
{
    std::string text = json::asString(value, path);
    if (auto e = fromText(table, text))
        return *e;
    json::fail(path, "unknown " + std::string(typeName) + " value \"" + text + "\"");
}

template<typename E, std::size_t N> std::vector<E> allCases(const Table<E, N> &table)
{
    std::vector<E> out;
    for (const auto &entry : table)
        out.push_back(entry.first);
    return out;
}

} // namespace quillpane::enumtext
