#pragma once

// The outcome of one pull, script run, file read or push. Its JSON form is the stored form
// of a result: the state cache keeps each card's last successful result in it.
//
// A result never changes once made, so copies share it: the state's result and cached result,
// the state cache's entry and what the file writers take to another thread are one value in
// memory, and handing it over costs no copy of its items.

#include "model/CardData.h"
#include "model/JsonFwd.h"
#include "model/records/CardErrorType.h"

#include <cstdint>
#include <memory>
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

    using Value = std::variant<Structured, Simple, Error, AwaitingPush>;

    // awaitingPush
    CardFetchResult();
    CardFetchResult(Structured value)
        : m_value(std::make_shared<const Value>(std::move(value)))
    {
    }
    CardFetchResult(Simple value)
        : m_value(std::make_shared<const Value>(std::move(value)))
    {
    }
    CardFetchResult(Error value)
        : m_value(std::make_shared<const Value>(std::move(value)))
    {
    }
    CardFetchResult(AwaitingPush value);
    // Copies share the value; there are no moves, so a result moved from still holds it.
    CardFetchResult(const CardFetchResult &) = default;
    CardFetchResult &operator=(const CardFetchResult &) = default;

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
    const Structured *asStructured() const { return std::get_if<Structured>(m_value.get()); }
    const Simple *asSimple() const { return std::get_if<Simple>(m_value.get()); }
    const Error *asError() const { return std::get_if<Error>(m_value.get()); }
    bool isAwaitingPush() const { return std::holds_alternative<AwaitingPush>(*m_value); }

    const Value &value() const { return *m_value; }

    // A missing or non-string "type" fails; the three known words read their own keys
    // strictly; any other "type" text reads as awaitingPush.
    static CardFetchResult fromJson(const Json &json, const std::string &path = {});
    // "type" and exactly the keys of the case.
    Json toJson() const;

private:
    // Never null.
    std::shared_ptr<const Value> m_value;
};

} // namespace quillpane
