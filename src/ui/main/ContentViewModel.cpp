/*
 * Pure functions that turn the card store's states into what the main list shows and into the
 * results of its keys, drops and toggles; they keep no state of their own. listed() filters on the
 * hidden flag, drops agent cards and skips repeated ids. indexOf() finds a card's place in stored
 * order and backs the selection, delete and drop answers. tileNeedsUpdate() compares two states
 * field by field, so a row refreshes its tile only when something it shows really changed.
 */
#include "ui/main/ContentViewModel.h"

#include "ui/main/MenuBarPresence.h"

#include <algorithm>
#include <set>

namespace quillpane::contentView {

namespace {

// The result points into `states`, so it is valid only while that vector is neither changed nor
// destroyed.
std::vector<const CardState *> listed(const std::vector<CardState> &states, bool hidden)
{
    // Rows are kept by card id, so a card id that the store holds twice (a hand-edited or
    // merged store) is listed once, at its first place, rather than one row in two places.
    std::set<Uuid> seen;
    std::vector<const CardState *> out;
    for (const CardState &state : states) {
        if (!seen.insert(state.id).second)
            continue;
        if (state.config.hidden == hidden && !isAgentCard(state.config))
            out.push_back(&state);
    }
    return out;
}

// Returns the first index whose id matches, so a repeated id resolves to its first place, as in
// listed(). Returns nullopt when the id is not stored.
std::optional<int> indexOf(const std::vector<CardState> &states, const Uuid &id)
{
    const auto it =
        std::find_if(states.begin(), states.end(), [&](const CardState &s) { return s.id == id; });
    if (it == states.end())
        return std::nullopt;
    return static_cast<int>(it - states.begin());
}

} // namespace

std::vector<const CardState *> visibleCardStates(const std::vector<CardState> &states)
{
    return listed(states, false);
}

std::vector<const CardState *> hiddenCardStates(const std::vector<CardState> &states)
{
    return listed(states, true);
}

bool showsEmptyState(const std::vector<CardState> &states)
{
    return states.empty();
}

bool showsHiddenSection(bool showHiddenCards, std::size_t hiddenCount)
{
    return showHiddenCards && hiddenCount > 0;
}

// With 3 hidden cards and the section closed, the toggle reads "Show hidden cards (3)" under
// eye.slash. With no hidden cards, hiddenToggle stays empty whatever showHiddenCards is.
HeaderRowModel headerRow(std::size_t hiddenCount, bool showHiddenCards)
{
    HeaderRowModel model;
    model.menuBar = { "menubar.dock.rectangle", SystemColor::secondary, "Manage tray items" };
    if (hiddenCount > 0) {
        if (showHiddenCards)
            model.hiddenToggle = HeaderButton { "eye", SystemColor::blue, "Hide hidden cards" };
        else
            model.hiddenToggle = HeaderButton { "eye.slash", SystemColor::secondary,
                                                "Show hidden cards (" + std::to_string(hiddenCount) + ")" };
    }
    model.add = { "plus.circle.fill", SystemColor::blue, "Add new card" };
    model.refresh = { "arrow.clockwise", SystemColor::secondary, "Refresh all cards" };
    return model;
}

CardConfig toggledMenuBar(const CardState &state)
{
    CardConfig config = state.config;
    // Extractions decide first: if any one is on, all go off along with the card-wide default. For
    // example, flags {on, off} become {off, off}, and {off, off} become {on, on}.
    if (!config.jsonPathExtractions.empty()) {
        const bool anyOn = std::any_of(config.jsonPathExtractions.begin(), config.jsonPathExtractions.end(),
                                       [](const auto &extraction) { return extraction.menuBar; });
        for (auto &extraction : config.jsonPathExtractions)
            extraction.menuBar = !anyOn;
        config.defaultMenuBar = !anyOn;
        return config;
    }
    // Each item of a structured result gets an override keyed by its title, so items that share a
    // title share one override. menuBarSuppressed records that everything was switched off.
    if (const auto *structured = state.result.asStructured(); structured && !structured->items.empty()) {
        const bool anyShown =
            std::any_of(structured->items.begin(), structured->items.end(),
                        [&](const CardData &item) { return itemCountsAsShown(config, item); });
        for (const CardData &item : structured->items)
            config.menuBarItemOverrides[item.title] = !anyShown;
        config.menuBarSuppressed = anyShown;
        return config;
    }
    // With neither extractions nor items, the card-wide flag flips, and the menu bar is suppressed
    // exactly when the flag was on before.
    const bool old = config.defaultMenuBar;
    config.defaultMenuBar = !old;
    config.menuBarSuppressed = old;
    return config;
}

CardConfig withHidden(const CardConfig &config, bool hidden)
{
    CardConfig changed = config;
    changed.hidden = hidden;
    return changed;
}

std::optional<Uuid> arrowSelection(const std::vector<CardState> &states, const std::optional<Uuid> &selected,
                                   ArrowKey key)
{
    if (states.empty())
        return std::nullopt;
    const int count = static_cast<int>(states.size());
    // A selection that is missing or no longer stored counts as index -1, so down gives 0 and up
    // clamps to 0.
    const int current = selected ? indexOf(states, *selected).value_or(-1) : -1;
    // With 3 cards and the last one selected (index 2), down gives min(2, 3) = 2 and stays put; up
    // gives 1. Agent and hidden cards are walked too, because this uses stored order.
    const int next = key == ArrowKey::down ? std::min(count - 1, current + 1) : std::max(0, current - 1);
    return states[static_cast<std::size_t>(next)].id;
}

const CardState *deleteTarget(const std::vector<CardState> &states, const std::optional<Uuid> &selected,
                              bool hiddenSectionShown)
{
    if (!selected)
        return nullptr;
    const auto index = indexOf(states, *selected);
    if (!index)
        return nullptr;
    const CardState &state = states[static_cast<std::size_t>(*index)];
    // The lookup runs over every stored card, so a card can be selected yet still be refused here.
    if (isAgentCard(state.config) || (state.config.hidden && !hiddenSectionShown))
        return nullptr;
    return &state;
}

std::optional<CardMove> dropMove(const std::vector<CardState> &states,
                                 const std::vector<std::string> &strings, const Uuid &target)
{
    if (strings.empty())
        return std::nullopt;
    // Only the first string is read; a string that is not a UUID, or an unknown id, gives no move.
    // Both indices are in stored order, not row order.
    const auto dragged = Uuid::parse(strings.front());
    if (!dragged)
        return std::nullopt;
    const auto from = indexOf(states, *dragged);
    const auto to = indexOf(states, target);
    if (!from || !to)
        return std::nullopt;
    return CardMove { *from, *to };
}

namespace {

bool sameErrors(const std::optional<CardState::CurrentError> &a,
                const std::optional<CardState::CurrentError> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two empty errors are equal; otherwise message and type must both match.
    return !a || (a->message == b->message && a->type == b->type);
}

bool sameShape(const CardFetchResult &a, const CardFetchResult &b)
{
    // Once the variant index matches, b's accessor for the same kind is non-null, which the
    // dereferences below rely on.
    if (a.value().index() != b.value().index())
        return false;
    if (const auto *simple = a.asSimple())
        return simple->text == b.asSimple()->text;
    if (const auto *error = a.asError())
        return error->message == b.asError()->message && error->errorType == b.asError()->errorType;
    if (const auto *structured = a.asStructured()) {
        const auto &other = *b.asStructured();
        // Only columns and each item's id and title count, so a change in an item's other fields
        // alone is not a new shape.
        return structured->columns == other.columns &&
            std::equal(
                   structured->items.begin(), structured->items.end(), other.items.begin(), other.items.end(),
                   [](const CardData &x, const CardData &y) { return x.id == y.id && x.title == y.title; });
    }
    return true;
}

} // namespace

// Any one differing field is enough. cachedResult is compared only for presence, and the result
// only by shape.
bool tileNeedsUpdate(const CardState &shown, const CardState &current)
{
    return shown.id != current.id || shown.revision != current.revision ||
        shown.lastUpdated != current.lastUpdated ||
        shown.lastSuccessfulUpdate != current.lastSuccessfulUpdate || shown.isLoading != current.isLoading ||
        shown.isStale != current.isStale || !sameErrors(shown.currentError, current.currentError) ||
        shown.cachedResult.has_value() != current.cachedResult.has_value() ||
        !sameShape(shown.result, current.result) || shown.actions != current.actions ||
        !(shown.config == current.config);
}

} // namespace quillpane::contentView
