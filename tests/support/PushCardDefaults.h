#pragma once

// The user defaults of a program that a test starts with one push card.

#include "model/Json.h"
#include "model/records/CardConfig.h"

#include <string>
#include <vector>

namespace quillpane::test {

// A push card named `name` that pushes to `identifier` feed.
inline CardConfig pushCard(const std::string &name, const std::string &identifier)
{
    CardConfig card;
    card.id = Uuid::random();
    card.name = name;
    card.source = CardSource::push(identifier);
    return card;
}

// Defaults that hold `card` as the only card.
inline Json defaultsWithCard(const CardConfig &card)
{
    Json defaults = Json::object();
    defaults["cardConfigs"] = toJson(std::vector<CardConfig> { card });
    return defaults;
}

} // namespace quillpane::test
