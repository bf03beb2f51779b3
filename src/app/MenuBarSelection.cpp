/*
 * Builds the status item's contents by walking the card states in order and turning each shown
 * structured item, or a simple card's first line, into a shortened MenuBarItem. MenuBarAttention
 * then compares each new selection with the last to decide on the sound.
 */
#include "app/MenuBarSelection.h"

#include "model/CardState.h"
#include "model/Text.h"

#include <algorithm>

namespace quillpane {

bool MenuBarSelection::hasBackground() const
{
    return std::any_of(items.begin(), items.end(),
                       [](const MenuBarItem &i) { return i.backgroundColor.has_value(); });
}

std::string MenuBarSelection::shortened(const std::string &text, std::size_t limit)
{
    if (text::graphemeCount(text) <= limit)
        return text;
    // With limit 30, a 40-grapheme text keeps 27 graphemes plus "...", exactly 30; counting
    // graphemes keeps a multi-byte character whole.
    return text::graphemePrefix(text, limit - 3) + "...";
}

MenuBarSelection MenuBarSelection::select(const std::vector<CardState> &states)
{
    MenuBarSelection selection;
    auto &items = selection.items;
    for (const auto &state : states) {
        // Checked for each card and for each item, so a card with many items cannot take the total
        // past five.
        if (items.size() >= maxItems)
            break;
        const CardConfig &config = state.config;
        if (const auto *structured = state.result.asStructured()) {
            // Suppression only applies to cards whose items are not chosen by extractions.
            const bool suppressed = config.jsonPathExtractions.empty() && config.menuBarSuppressed;
            for (const auto &item : structured->items) {
                if (items.size() >= maxItems)
                    break;
                const auto override = config.menuBarItemOverrides.find(item.title);
                // A per-title override decides alone, showing or hiding the item whatever the
                // suppression or the item's own menuBar flag.
                const bool shown = override != config.menuBarItemOverrides.end()
                    ? override->second
                    : !suppressed && item.menuBar;
                if (!shown)
                    continue;
                if (item.value.type() == CardValueType::timer)
                    selection.hasTimerItems = true;
                const std::string text = item.menuBarText ? *item.menuBarText : item.formattedValue();
                items.push_back(MenuBarItem { shortened(text, maxItemLength), item.color,
                                              item.menuBarBackground, item.menuBarIcon });
            }
        } else if (const auto *simple = state.result.asSimple()) {
            if (!config.defaultMenuBar)
                continue;
            // With no newline, find returns npos and substr keeps the whole text.
            const std::string firstLine = simple->text.substr(0, simple->text.find('\n'));
            items.push_back(MenuBarItem { shortened(firstLine, maxTextLength), config.defaultMenuBarTextColor,
                                          config.defaultMenuBarBackground, std::nullopt });
        }
        // Errors and cards awaiting a push show nothing.
    }
    return selection;
}

bool MenuBarAttention::update(const MenuBarSelection &selection)
{
    if (!selection.hasBackground()) {
        m_hadAttentionBadge = false;
        return false;
    }
    // True only on the change from no background to some: two selections with backgrounds in a row
    // play once, and one without resets it.
    const bool play = !m_hadAttentionBadge;
    m_hadAttentionBadge = true;
    return play;
}

} // namespace quillpane
