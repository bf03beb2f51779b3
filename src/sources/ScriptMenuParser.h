#pragma once

// Menu-style script output: one entry per line, "text | key=value key=value", the lines before
// the first "---" shown in the status bar, the rest in the drop-down, "--" per nesting level.
// Pure functions on UTF-8 text; they never fail, lines that say nothing are skipped.

#include "sources/ParsedScriptItem.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillpane {

struct CardConfig;
struct CardData;
struct MenuData;

struct ParsedMenuOutput
{
    std::vector<ParsedScriptItem> allItems; // header items, then drop-down items
    std::vector<ParsedScriptItem> headerItems; // before the first separator
    std::vector<ParsedScriptItem> dropdownItems; // after it

    bool operator==(const ParsedMenuOutput &) const = default;
};

// True when some line holds "|" together with "=" or "---".
bool isMenuFormatOutput(std::string_view output);

// Absent when no line yields an item.
std::optional<ParsedMenuOutput> parseMenuOutput(std::string_view output);

// line is already trimmed; afterSeparator says whether a "---" line came before it.
std::optional<ParsedScriptItem> parseMenuItem(std::string_view line, bool afterSeparator);

// The text after "|": lower-cased key -> value as written (double quotes group, and are dropped).
std::map<std::string, std::string> parseScriptParams(std::string_view text);

// "CPU: 42%" -> {"CPU", "42%"}; "Disk - 80%" -> {"Disk", "80%"}; an empty value is absent.
std::pair<std::string, std::optional<std::string>> splitTitleValue(std::string_view text);

// The menu payload of a card: alternates dropped, one separator row between the status-bar rows
// and the drop-down rows.
MenuData toMenuData(const ParsedMenuOutput &output);

// The card's whole result for menu-style output: one menu item with a fresh upper-case UUID as
// its id, titled with the card's name (or the script's file name when the name is empty), shown
// in the status bar as the card's defaults say.
CardData toCardData(const ParsedMenuOutput &output, const CardConfig &card, std::string_view scriptPath);

} // namespace quillpane
