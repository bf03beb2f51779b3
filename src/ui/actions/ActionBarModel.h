#pragma once

// Which buttons the card and item action bars show, and how the item row fades in, without
// widgets.

#include <cstddef>
#include <vector>

namespace quillpane {

struct ItemBarLayout
{
    // Indexes into the item's actions: the inline buttons, then the overflow menu's entries.
    std::vector<std::size_t> inlineActions;
    std::vector<std::size_t> overflowActions;
    bool operator==(const ItemBarLayout &) const = default;
};

// Up to two actions inline; from three on the first inline and the rest in the menu.
ItemBarLayout itemBarLayout(std::size_t actionCount);

struct RowVisibility
{
    double opacity = 1;
    // Points toward the trailing side.
    double offset = 0;
    bool operator==(const RowVisibility &) const = default;
};

// Hidden and shifted 8 points while the pointer is away, unless the row always shows.
RowVisibility itemRowVisibility(bool alwaysShow, bool hovering);
// The row between hidden (0) and shown (1), as the spring carries it.
RowVisibility itemRowVisibility(double shown);

// Card and item bar sizes.
struct ActionButtonSize
{
    int fontSize;
    int paddingH;
};
inline constexpr ActionButtonSize kCardActionSize { 12, 8 };
inline constexpr ActionButtonSize kItemActionSize { 11, 6 };
inline constexpr int kCardBarSpacing = 6;
inline constexpr int kItemBarSpacing = 4;

} // namespace quillpane
