#pragma once

// The outcome of one pull, script run, file read or push. Its JSON form is the stored form
// of a result: the state cache keeps each card's last successful result in it.

#include "model/CardData.h"
#include "model/JsonFwd.h"
#include "model/records/CardErrorType.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quillpane {

class CardFetchResult
{
public:
    struct Structured
    {
        std::vector<CardData> items;
        std::int64_t columns = 1; // not bounded here; the views bound it
    };
    struct Simple
    {
        std::string text; // shown unchanged
    };
    struct Error
    {
        std::string message;
        CardErrorType errorType = CardErrorType::unknown;
    };
    struct AwaitingPush
    {
    };

    // awaitingPush
    CardFetchResult() = default;
    CardFetchResult(Structured value)
        : m_value(std::move(value))
    {
    }
    CardFetchResult(Simple value)
        : m_value(std::move(value))
    {
    }
    CardFetchResult(Error value)
        : m_value(std::move(value))
    {
    }
    CardFetchResult(AwaitingPush value)
        : m_value(value)
    {
    }

    static CardFetchResult structured(std::vector<CardData> items, std::int64_t columns)
    {
        return Structured { std::move(items), columns };
    }
    static CardFetchResult simple(std::string text) { return Simple { std::move(text) }; }
    static CardFetchResult error(std::string message, CardErrorType errorType)
    {
        return Error { std::move(message), errorType };
    }
    static CardFetchResult awaitingPush() { return AwaitingPush {}; }

    // Structured or simple.
    bool isSuccessful() const { return asStructured() || asSimple(); }

    // nullptr unless the result is of that case.
    const Structured *asStructured() const { return std::get_if<Structured>(&m_value); }
    const Simple *asSimple() const { return std::get_if<Simple>(&m_value); }
    const Error *asError() const { return std::get_if<Error>(&m_value); }
    bool isAwaitingPush() const { return std::holds_alternative<AwaitingPush>(m_value); }

    const std::variant<Structured, Simple, Error, AwaitingPush> &value() const { return m_value; }

    // A missing or non-string "type" fails; the three known words read their own keys
    // strictly; any other "type" text reads as awaitingPush.
    static CardFetchResult fromJson(const Json &json, const std::string &path = {});
    // "type" and exactly the keys of the case.
    Json toJson() const;

private:
    std::variant<Structured, Simple, Error, AwaitingPush> m_value { AwaitingPush {} };
};

} // namespace quillpane
