/*
 * Builds the cards that the surface tests share. item() makes a CardData whose id is also its
 * title and whose value is the default for a kind. textItem() and numberItem() then overwrite that
 * value. card() wraps a fetch result in a CardState whose state id and config id are one fresh
 * random Uuid, with a push source named feed by default. structuredCard() feeds a structured
 * result with a column count into card().
 */
#pragma once

// Small card builders shared by the surface tests.

#include "model/CardState.h"

#include <string>
#include <vector>

namespace quillpane::surfacetest {

inline CardData item(const std::string &id, CardValueType kind)
{
    CardData d;
    d.id = id;
    d.title = id;
    d.setValue(CardValue::defaultFor(kind));
    return d;
}

inline CardData textItem(const std::string &id, const std::string &text)
{
    CardData d = item(id, CardValueType::text);
    d.setValue(CardValue::text(text));
    return d;
}

inline CardData numberItem(const std::string &id, double n)
{
    CardData d = item(id, CardValueType::number);
    d.setValue(CardValue::number(n));
    return d;
}

inline CardState card(const std::string &name, CardFetchResult result = {},
                      CardSource source = CardSource::push("feed"))
{
    CardState state;
    state.config.id = Uuid::random();
    state.config.name = name;
    state.config.source = std::move(source);
    state.id = state.config.id;
    state.result = std::move(result);
    return state;
}

inline CardState structuredCard(const std::string &name, std::vector<CardData> items,
                                std::int64_t columns = 1)
{
    return card(name, CardFetchResult::structured(std::move(items), columns));
}

} // namespace quillpane::surfacetest
