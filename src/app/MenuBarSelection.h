#pragma once

// What the status item shows, chosen from the card states: at most five items in card order,
// shortened texts, whether a countdown needs the one-second refresh, and when the attention
// sound plays. Pure: the status item only draws the result.

#include "model/MenuBarItem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillpane {

struct CardState;

struct MenuBarSelection
{
    static constexpr std::size_t maxItems = 5;
    static constexpr std::size_t maxItemLength = 30; // structured items
    static constexpr std::size_t maxTextLength = 50; // the first line of a simple text

    std::vector<MenuBarItem> items;
    bool hasTimerItems = false; // a "timer" item is shown: refresh every second

    // Any item asks for a background colour (any text, even one that does not parse).
    bool hasBackground() const;

    // The items of the current results (never a cached one); collecting stops at maxItems.
    static MenuBarSelection select(const std::vector<CardState> &states);

    // Longer than limit characters (user-perceived): the first limit - 3 and "...".
    static std::string shortened(const std::string &text, std::size_t limit);
};

// Remembers whether the last selection had a background colour; the sound plays on the change
// from none to some.
class MenuBarAttention
{
public:
    // True when the attention sound ("Funk") is to play now.
    bool update(const MenuBarSelection &selection);
    bool hadAttentionBadge() const { return m_hadAttentionBadge; }

private:
    bool m_hadAttentionBadge = false;
};

} // namespace quillpane
