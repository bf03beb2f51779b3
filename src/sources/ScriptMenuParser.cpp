/*
 * Turns menu-style script output into a card: parseMenuItem reads each line, handing its text
 * after "|" to parseScriptParams and its visible text to splitTitleValue. parseMenuOutput sorts
 * the items into status-bar and drop-down groups around the first "---" line, toMenuData flattens
 * them into rows with one separator between the groups, and toCardData wraps that menu in a single
 * card item. No state is kept between calls.
 */
#include "sources/ScriptMenuParser.h"

#include "model/CardData.h"
#include "model/MenuData.h"
#include "model/Text.h"
#include "model/Uuid.h"
#include "model/records/CardConfig.h"

#include <charconv>

namespace quillpane {

namespace {

// Only the text "true" in any case counts; an absent key or text such as "yes" or "1" is false.
bool isTrue(const std::map<std::string, std::string> &params, const std::string &key)
{
    const auto it = params.find(key);
    return it != params.end() && text::toLower(it->second) == "true";
}

std::optional<std::string> textParam(const std::map<std::string, std::string> &params, const std::string &key)
{
    const auto it = params.find(key);
    if (it == params.end())
        return std::nullopt;
    return it->second;
}

// A decimal integer with an optional sign and nothing else; absent on overflow.
std::optional<std::int64_t> integerParam(const std::map<std::string, std::string> &params,
                                         const std::string &key)
{
    const auto it = params.find(key);
    if (it == params.end())
        return std::nullopt;
    std::string_view digits = it->second;
    // from_chars takes only "-", so a single "+" is stripped by hand: "+12" gives 12, "-3" gives
    // -3, while "++5", "+-5", "12px" and an overflowing number give nothing.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    // One optional sign: from_chars takes its own "-", so "+-5" would slip through as -5.
    if (digits.empty() || digits.starts_with('+') || (it->second.starts_with('+') && digits.starts_with('-')))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

bool isMenuFormatOutput(std::string_view output)
{
    for (const auto line : text::splitLines(output)) {
        if (line.find('|') != std::string_view::npos &&
            (line.find('=') != std::string_view::npos || line.find("---") != std::string_view::npos))
            return true;
    }
    return false;
}

std::optional<ParsedMenuOutput> parseMenuOutput(std::string_view output)
{
    ParsedMenuOutput result;
    bool afterSeparator = false;
    for (const auto rawLine : text::splitLines(output)) {
        const auto line = text::trimBlanks(rawLine);
        if (line.empty())
            continue;
        // Exactly three leading dashes mark the separator; "----Item" is a second-level submenu
        // entry and goes on to parseMenuItem. Later "---" lines are skipped as well.
        if (line.starts_with("---") && !line.starts_with("----")) {
            afterSeparator = true;
            continue;
        }
        if (auto item = parseMenuItem(line, afterSeparator))
            (afterSeparator ? result.dropdownItems : result.headerItems).push_back(std::move(*item));
    }
    // Header items come first; toMenuData relies on this order to place its separator by counting
    // header items.
    result.allItems = result.headerItems;
    result.allItems.insert(result.allItems.end(), result.dropdownItems.begin(), result.dropdownItems.end());
    if (result.allItems.empty())
        return std::nullopt;
    return result;
}

std::optional<ParsedScriptItem> parseMenuItem(std::string_view line, bool afterSeparator)
{
    std::int64_t level = 0;
    // Each leading "--" adds one level: "----Disk" gives level 2 with entry "Disk", and an odd
    // extra dash stays in the text.
    while (line.starts_with("--")) {
        line.remove_prefix(2);
        ++level;
    }

    // Split once at a "|", empty pieces dropped and not counted: "|text" has text and no
    // parameters, and everything after the first kept piece's "|" is the parameter text.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop stops once one piece is kept, so "A | x | y" yields "A " and the parameter text " x
    // | y", while "|B" skips the empty leading piece and gives "B" without parameters.
    for (std::size_t i = 0; i < line.size() && parts.empty(); ++i) {
        if (line[i] != '|')
            continue;
        if (i > start)
            parts.push_back(line.substr(start, i - start));
        start = i + 1;
    }
    if (start < line.size())
        parts.push_back(line.substr(start));
    if (parts.empty())
        return std::nullopt;

    const auto entry = text::trimBlanks(parts[0]);
    // A line with only blanks before its "|", as in "  | color=red", has no title and is dropped.
    if (entry.empty())
        return std::nullopt;
    const auto params =
        parts.size() > 1 ? parseScriptParams(parts[1]) : std::map<std::string, std::string> {};

    ParsedScriptItem item;
    auto [title, value] = splitTitleValue(entry);
    item.title = std::move(title);
    item.value = std::move(value);
    item.icon = textParam(params, "sfimage");
    if (!item.icon)
        item.icon = textParam(params, "sf");
    item.color = textParam(params, "color");
    item.href = textParam(params, "href");
    item.font = textParam(params, "font");
    item.size = integerParam(params, "size");
    item.length = integerParam(params, "length");
    item.isSubmenu = level > 0;
    item.submenuLevel = level;
    item.isDisabled = isTrue(params, "disabled");
    item.isAlternate = isTrue(params, "alternate");
    item.showInDropdownOnly = afterSeparator || isTrue(params, "dropdown");
    return item;
}

std::map<std::string, std::string> parseScriptParams(std::string_view input)
{
    std::map<std::string, std::string> params;
    std::string buffer;
    std::string key;
    bool inQuotes = false;
    bool haveKey = false;
    // Quotes toggle and are dropped, the first "=" outside quotes ends the key, and a space
    // outside quotes after a key ends the pair: color=red font="Menlo Bold" href=a?b=c gives
    // "red", "Menlo Bold" and "a?b=c"; a repeated key keeps its last value.
    for (const char c : text::trimBlanks(input)) {
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=' && !inQuotes && !haveKey) {
            key = text::toLower(text::trimmed(buffer));
            buffer.clear();
            haveKey = true;
        } else if (c == ' ' && !inQuotes && haveKey) {
            // A pair ended by a space is kept even with an empty value, so "size= color=red"
            // stores size as empty text, whereas an empty value at the very end is dropped below.
            if (!key.empty())
                params[key] = text::trimmed(buffer);
            buffer.clear();
            key.clear();
            haveKey = false;
        } else {
            buffer.push_back(c);
        }
    }
    if (!key.empty() && !buffer.empty())
        params[key] = text::trimmed(buffer);
    return params;
}

std::pair<std::string, std::optional<std::string>> splitTitleValue(std::string_view text)
{
    // ": " is searched first and " - " only without it, each at its first occurrence: "Load: 1 -
    // 2" gives {"Load", "1 - 2"}, "A - B: C" gives {"A - B", "C"}.
    auto at = text.find(": ");
    std::size_t length = 2;
    if (at == std::string_view::npos) {
        at = text.find(" - ");
        length = 3;
    }
    if (at == std::string_view::npos)
        return { std::string(text), std::nullopt };
    const auto value = text.substr(at + length);
    if (value.empty())
        return { std::string(text.substr(0, at)), std::nullopt };
    return { std::string(text.substr(0, at)), std::string(value) };
}

MenuData toMenuData(const ParsedMenuOutput &output)
{
    MenuData menu;
    for (const auto &item : output.allItems) {
        if (item.isAlternate)
            continue;
        MenuItemData row;
        row.title = item.title;
        row.value = item.value;
        row.icon = item.icon;
        row.color = item.color;
        row.href = item.href;
        row.font = item.font;
        row.size = item.size;
        row.length = item.length;
        row.submenuLevel = item.submenuLevel;
        row.isDisabled = item.isDisabled;
        row.showInMenuBarOnly = !item.showInDropdownOnly;
        menu.items.push_back(std::move(row));
    }
    for (const auto &item : output.headerItems) {
        if (!item.isAlternate)
            ++menu.headerItemCount;
    }
    // The separator goes at the count of non-alternate header items: 2 header and 3 drop-down rows
    // put it at index 2, giving six rows. It is left out when either group is empty.
    const auto headerCount = static_cast<std::size_t>(menu.headerItemCount);
    if (headerCount > 0 && headerCount < menu.items.size()) {
        MenuItemData separator;
        separator.isSeparator = true;
        menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(headerCount),
                          std::move(separator));
    }
    return menu;
}

CardData toCardData(const ParsedMenuOutput &output, const CardConfig &card, std::string_view scriptPath)
{
    CardData item;
    item.id = Uuid::random().toString();
    if (!card.name.empty()) {
        item.title = card.name;
    } else {
        // Without a card name the title is the script's base name, "/x/cpu.5m.sh" giving
        // "cpu.5m.sh"; an empty path gives an empty title.
        const std::size_t slash = scriptPath.rfind('/');
        item.title = std::string(slash == std::string_view::npos ? scriptPath : scriptPath.substr(slash + 1));
    }
    item.setValue(CardValue::menu(toMenuData(output)));
    item.menuBar = card.defaultMenuBar;
    item.menuBarBackground = card.defaultMenuBarBackground;
    return item;
}

} // namespace quillpane
