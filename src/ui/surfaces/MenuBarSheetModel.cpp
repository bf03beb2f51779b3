/*
 * Turns card states into the menu-bar items sheet's counts, rows and saved configurations, without
 * touching widgets. Each card is read in one order of precedence: its JSONPath extractions if it
 * has any, else the items of a structured result, else a single default row. menuBarRows builds
 * keyed rows with their first switch values. flippedConfig and hideAllChanges return edited copies
 * of configurations for the caller to save. watchedValue and followedSwitch let a view notice a
 * setting changed elsewhere and move a switch to match, while enabledItemCount, rowCount and
 * menuBarSheetHeight size the sheet and its counter from the same card list.
 */
#include "ui/surfaces/MenuBarSheetModel.h"

#include "ui/main/MenuBarPresence.h"

#include <algorithm>
#include <map>

#include <unicode/numberformatter.h>

namespace quillpane {

namespace {

// Sheet height is kBaseHeight plus kRowHeight per row, capped at kMaxHeight. Three cards with two
// extractions each make 9 rows, so 60 + 360 = 420; a fourth such card makes 12 rows, 540, cut to
// 500.
constexpr int kBaseHeight = 60;
constexpr int kRowHeight = 40;
constexpr int kMaxHeight = 500;
// Header, divider and the padded empty state with its three lines.
constexpr int kEmptyHeight = 280;

// Points into the result's own item list, so it lives only as long as `state`; null when the
// result is not structured.
const std::vector<CardData> *structuredItems(const CardState &state)
{
    const auto *structured = state.result.asStructured();
    return structured ? &structured->items : nullptr;
}

// A card with extractions counts only those flagged menuBar, ignoring its items, so three
// extractions with one flagged give 1. A structured result, even an empty one, counts its items by
// itemCountsAsShown; any other card counts 1 or 0.
int countOf(const CardState &state)
{
    const CardConfig &config = state.config;
    if (!config.jsonPathExtractions.empty())
        return static_cast<int>(std::count_if(config.jsonPathExtractions.begin(),
                                              config.jsonPathExtractions.end(),
                                              [](const auto &extraction) { return extraction.menuBar; }));
    if (const auto *items = structuredItems(state))
        return static_cast<int>(std::count_if(items->begin(), items->end(), [&](const CardData &item) {
            return itemCountsAsShown(config, item);
        }));
    return config.defaultMenuBar && !config.menuBarSuppressed ? 1 : 0;
}

std::optional<std::string> numberText(double value, const std::string &locale)
{
    namespace icunum = icu::number;
    UErrorCode status = U_ZERO_ERROR;
    const icunum::LocalizedNumberFormatter formatter =
        icunum::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
            .precision(icunum::Precision::maxFraction(2))
            .grouping(UNUM_GROUPING_OFF)
            .roundingMode(UNUM_ROUND_HALFEVEN);
    // One status runs through both calls, so the single check catches a failure in either; failure
    // or empty output leaves the extraction's row without a detail line.
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The first extraction with this id, or null once it has been removed from the configuration.
const JSONPathExtraction *findExtraction(const CardConfig &config, const Uuid &id)
{
    for (const JSONPathExtraction &extraction : config.jsonPathExtractions)
        if (extraction.id == id)
            return &extraction;
    return nullptr;
}

// The item's switch by its override, else by its own flag while the card is not suppressed.
bool itemSwitch(const CardConfig &config, const std::string &title, bool ownFlag)
{
    // An override keyed by the title beats suppression both ways: true shows the item even on a
    // suppressed card, and false hides it whatever its own flag.
    if (const auto it = config.menuBarItemOverrides.find(title); it != config.menuBarItemOverrides.end())
        return it->second;
    return ownFlag && !config.menuBarSuppressed;
}

// The pushed item a row stands for, found again by id and occurrence in a newer result.
const CardData *rowItem(const MenuBarRow &row, const CardState &state)
{
    // Only items whose id matches are counted, so with ids a, b, a the key (a, occurrence 1) finds
    // the third item. The result is null when the result is no longer structured or has fewer such
    // items.
    const auto *items = structuredItems(state);
    if (!items)
        return nullptr;
    int seen = 0;
    for (const CardData &item : *items)
        if (item.id == row.key.id && seen++ == row.key.occurrence)
            return &item;
    return nullptr;
}

} // namespace

int enabledItemCount(const std::vector<CardState> &states)
{
    // Not capped at kMaxMenuBarItems, so countLine can show a total above the maximum.
    int count = 0;
    for (const CardState &state : states)
        count += countOf(state);
    return count;
}

int rowCount(const std::vector<CardState> &states)
{
    // Mirrors menuBarRows: extraction and item cards add a header plus one row per entry, anything
    // else adds one default row. A card with two extractions and one with an empty result give 3 +
    // 1 = 4.
    int count = 0;
    for (const CardState &state : states) {
        const auto *items = structuredItems(state);
        if (!state.config.jsonPathExtractions.empty())
            count += static_cast<int>(state.config.jsonPathExtractions.size()) + 1;
        else if (items && !items->empty())
            count += static_cast<int>(items->size()) + 1;
        else
            count += 1;
    }
    return count;
}

int menuBarSheetHeight(const std::vector<CardState> &states)
{
    // With no cards at all the sheet takes the fixed empty-state height instead of the row
    // formula.
    if (states.empty())
        return kEmptyHeight;
    // Counted wide so that a huge card list cannot overflow before the cap.
    const long long height = kBaseHeight + static_cast<long long>(kRowHeight) * rowCount(states);
    return static_cast<int>(std::min<long long>(height, kMaxHeight));
}

std::string countLine(int enabled, int maximum)
{
    // Plain text such as "6 of 5 max"; the enabled total is not clamped to the maximum.
    return std::to_string(enabled) + " of " + std::to_string(maximum) + " max";
}

// Rows come out in list order, header first. Keys hold card id, kind, entry id and occurrence so a
// view can match rows across rebuilds; header and default rows use an empty id and occurrence 0.
std::vector<MenuBarRow> menuBarRows(const CardState &state, const std::string &locale)
{
    const CardConfig &config = state.config;
    std::vector<MenuBarRow> rows;
    const auto header = [&] {
        MenuBarRow row;
        row.key = { state.id, MenuBarRow::Kind::header, {}, 0 };
        row.label = config.name;
        rows.push_back(std::move(row));
    };
    const auto *items = structuredItems(state);
    if (!config.jsonPathExtractions.empty()) {
        header();
        std::map<std::string, int> seen;
        for (const JSONPathExtraction &extraction : config.jsonPathExtractions) {
            MenuBarRow row;
            const std::string id = extraction.id.toString();
            // seen[id]++ yields the count before incrementing, so the first extraction with an id
            // gets occurrence 0 and a repeat gets 1, which keeps keys distinct.
            row.key = { state.id, MenuBarRow::Kind::extraction, id, seen[id]++ };
            // An untitled extraction is labelled by its JSONPath.
            row.label = extraction.title.empty() ? extraction.path : extraction.title;
            row.detail = extractionValueLine(extraction, state.result, locale);
            row.initialOn = extraction.menuBar;
            row.extractionId = extraction.id;
            rows.push_back(std::move(row));
        }
    } else if (items && !items->empty()) {
        header();
        std::map<std::string, int> seen;
        for (const CardData &item : *items) {
            MenuBarRow row;
            row.key = { state.id, MenuBarRow::Kind::pushedItem, item.id, seen[item.id]++ };
            row.label = item.title;
            row.detail = item.formattedValue();
            // The first value comes from itemSwitch: an override by title decides before the
            // item's own flag and the card's suppression.
            row.initialOn = itemSwitch(config, item.title, item.menuBar);
            // Items sharing a title share one override entry, so a flip of either writes the value
            // both read.
            row.itemTitle = item.title;
            rows.push_back(std::move(row));
        }
    } else {
        MenuBarRow row;
        row.key = { state.id, MenuBarRow::Kind::defaultRow, {}, 0 };
        row.label = config.name;
        row.initialOn = !config.menuBarSuppressed && config.defaultMenuBar;
        rows.push_back(std::move(row));
    }
    return rows;
}

// `config` is a copy taken by value; the edited copy is returned for the caller to save, and none
// means nothing to save.
std::optional<CardConfig> flippedConfig(const MenuBarRow &row, CardConfig config, bool on)
{
    switch (row.kind()) {
    case MenuBarRow::Kind::header:
        return std::nullopt;
    case MenuBarRow::Kind::defaultRow:
        // The default row drives two flags together: on sets defaultMenuBar and clears
        // suppression, and off does the reverse.
        config.defaultMenuBar = on;
        config.menuBarSuppressed = !on;
        return config;
    case MenuBarRow::Kind::pushedItem:
        // Turning an item on also lifts card suppression, so other items without an override show
        // again by their own flags; turning one off leaves suppression as it was.
        config.menuBarItemOverrides[row.itemTitle] = on;
        if (on)
            config.menuBarSuppressed = false;
        return config;
    case MenuBarRow::Kind::extraction:
        for (JSONPathExtraction &extraction : config.jsonPathExtractions) {
            if (extraction.id == row.extractionId) {
                extraction.menuBar = on;
                return config;
            }
        }
        // The row's extraction was deleted elsewhere, so there is nothing to flip.
        return std::nullopt;
    }
    // Reached only for a Kind value outside the enumerators.
    return std::nullopt;
}

// Returns the raw stored value rather than the derived switch: suppression for the default row,
// the title's override for an item (none when absent), and the extraction's flag (none when
// deleted). Comparing it between two card states tells whether the row's own setting changed.
std::optional<bool> watchedValue(const MenuBarRow &row, const CardState &state)
{
    const CardConfig &config = state.config;
    switch (row.kind()) {
    case MenuBarRow::Kind::header:
        return std::nullopt;
    case MenuBarRow::Kind::defaultRow:
        return config.menuBarSuppressed;
    case MenuBarRow::Kind::pushedItem: {
        const auto it = config.menuBarItemOverrides.find(row.itemTitle);
        return it == config.menuBarItemOverrides.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    case MenuBarRow::Kind::extraction: {
        const JSONPathExtraction *extraction = findExtraction(config, row.extractionId);
        return extraction ? std::optional<bool>(extraction->menuBar) : std::nullopt;
    }
    }
    return std::nullopt;
}

// Gives the switch value a row should show for the current state. An item is found again by id and
// occurrence; when it has left the result its flag counts as false, so only an override keeps it
// on. A deleted extraction gives false.
bool followedSwitch(const MenuBarRow &row, const CardState &state)
{
    const CardConfig &config = state.config;
    switch (row.kind()) {
    case MenuBarRow::Kind::header:
        return false;
    case MenuBarRow::Kind::defaultRow:
        return !config.menuBarSuppressed && config.defaultMenuBar;
    case MenuBarRow::Kind::pushedItem: {
        const CardData *item = rowItem(row, state);
        return itemSwitch(config, row.itemTitle, item && item->menuBar);
    }
    case MenuBarRow::Kind::extraction:
        return watchedValue(row, state).value_or(false);
    }
    return false;
}

std::vector<CardConfig> hideAllChanges(const std::vector<CardState> &states)
{
    std::vector<CardConfig> changes;
    for (const CardState &state : states) {
        // Each card is edited as a copy, and `changed` records whether any flag actually moved.
        CardConfig config = state.config;
        bool changed = false;
        for (JSONPathExtraction &extraction : config.jsonPathExtractions) {
            if (extraction.menuBar) {
                extraction.menuBar = false;
                changed = true;
            }
        }
        if (config.defaultMenuBar) {
            config.defaultMenuBar = false;
            changed = true;
        }
        if (!config.menuBarSuppressed) {
            config.menuBarSuppressed = true;
            changed = true;
        }
        const auto *items = structuredItems(state);
        // Item overrides are written only for cards without extractions, the same cards whose
        // items the sheet lists.
        if (config.jsonPathExtractions.empty() && items) {
            for (const CardData &item : *items) {
                // The item's own state, suppression aside: the override, else its flag.
                const auto it = state.config.menuBarItemOverrides.find(item.title);
                const bool on = it != state.config.menuBarItemOverrides.end() ? it->second : item.menuBar;
                if (on) {
                    // An explicit false is written because suppression alone leaves an item whose
                    // own flag is on ready to reappear once any item is turned on again, and a
                    // true override would beat suppression outright.
                    config.menuBarItemOverrides[item.title] = false;
                    changed = true;
                }
            }
        }
        // Cards already fully off produce no entry, so they are not saved again.
        if (changed)
            changes.push_back(std::move(config));
    }
    return changes;
}

// Takes the first item whose title equals the extraction's title or whose id equals its UUID text.
// A number is formatted by numberText and a text is returned as is; any other value type, or a
// result that is not structured, gives none.
std::optional<std::string> extractionValueLine(const JSONPathExtraction &extraction,
                                               const CardFetchResult &result, const std::string &locale)
{
    const auto *structured = result.asStructured();
    if (!structured)
        return std::nullopt;
    const std::string id = extraction.id.toString();
    const auto match =
        std::find_if(structured->items.begin(), structured->items.end(),
                     [&](const CardData &item) { return item.title == extraction.title || item.id == id; });
    if (match == structured->items.end())
        return std::nullopt;
    if (const double *number = match->value.getIf<CardValueType::number>())
        return numberText(*number, locale);
    if (const std::string *text = match->value.getIf<CardValueType::text>())
        return *text;
    return std::nullopt;
}

} // namespace quillpane
