#pragma once

// What one run of a card action reads its template values from: the card, the item whose
// button was pressed (none for a card-level action) and the values entered in its form.
// Built by the button for one run and never changed.

#include "model/CardData.h"
#include "model/Uuid.h"
#include "model/records/CardConfig.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

struct ActionContext
{
    Uuid cardId;
    std::string cardName;
    // As the card engine holds it, secrets included.
    CardConfig cardConfig;
    std::optional<CardData> item;
    // Keyed by input id; empty when the action has no form.
    std::map<std::string, std::string> inputValues;

    static ActionContext make(const CardConfig &config, std::optional<CardData> item = std::nullopt,
                              std::map<std::string, std::string> inputValues = {});

    // Every "${name}" replaced by resolve(name), left to right by grapheme cluster; a "$"
    // without "{", and "${" without a later "}", stay as written. Replacements are not scanned
    // again.
    std::string substitute(std::string_view text) const;

    // substitute(), with each replacement of a known variable passed through `transform`
    // first (names that are no variable stay as written and are not passed).
    using Transform = std::function<std::string(const std::string &value)>;
    std::string substitute(std::string_view text, const Transform &transform) const;

    // The replacement of one variable: "card.id", "card.name", "item.id", "item.title",
    // "item.value", "input.<id>"; any other name gives "${" + name + "}".
    std::string resolve(std::string_view name) const;
    // The replacement, or nothing when `name` is no variable.
    std::optional<std::string> lookup(std::string_view name) const;
};

} // namespace quillpane
