#pragma once

// Saving the add/edit sheet: the checks in their fixed order, stopping at the first that
// fails with its message, and otherwise the complete card for the chosen category and source.

#include "model/Uuid.h"
#include "model/records/CardConfig.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillpane {

struct CardEditorState;

// Either the first failing check's message or the finished card.
struct CardBuildResult
{
    std::variant<std::string, CardConfig> outcome;

    bool ok() const { return outcome.index() == 1; }
    const std::string *error() const { return std::get_if<std::string>(&outcome); }
    const CardConfig *card() const { return std::get_if<CardConfig>(&outcome); }
};

// `cards` are every current card (hidden and agent cards included) for the duplicate-identifier
// check; `cardId` the edited card's id or a fresh one; `editedCard` the card being edited, whose
// visibility, status-bar choices and cloud-sync flag are kept (the sheet edits none of them).
CardBuildResult buildCard(const CardEditorState &state, const std::vector<CardConfig> &cards, const Uuid &cardId,
                          bool enforceHTTPS, const std::optional<CardConfig> &editedCard);

} // namespace quillpane
