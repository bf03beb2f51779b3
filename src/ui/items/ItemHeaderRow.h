#pragma once

// The header row most item views start with: the item's symbol or emoji, its title, a flexible
// space and the view's own trailing widgets (a count badge, a copy button).

#include "model/CardData.h"
#include "ui/style/CardColors.h"

#include <QWidget>

#include <cstddef>
#include <string>
#include <vector>

class QLabel;

namespace quillpane {

class SymbolView;

// What leads the title: the item's symbol in its tint, its emoji, or nothing.
struct ItemLead
{
    enum class Kind { none, symbol, emoji };

    Kind kind = Kind::none;
    std::string text; // the symbol's name or the emoji
    AdaptiveColor tint;

    bool operator==(const ItemLead &) const = default;
};

// The item's `icon` as a symbol, else its `emoji`, else `fallbackSymbol` (nothing when empty).
ItemLead itemLead(const CardData &card, const AdaptiveColor &tint, const std::string &fallbackSymbol = {});

// How a header row shares out its width after the lead. The title keeps its whole width, or
// `keptTitleWidth` of a longer one; the trailing widgets (each preceded by `spacing`) follow
// only where they fit whole in what is left, the ones nearest the title giving way first; the
// title takes the rest and is cut beyond it. So a narrow grid cell shows a short title whole
// rather than a badge beside an ellipsis.
struct HeaderRowPlan
{
    int titleWidth = 0;
    std::size_t trailingShown = 0; // the last ones added

    bool operator==(const HeaderRowPlan &) const = default;
};
HeaderRowPlan planHeaderRow(int width, int titleWidth, const std::vector<int> &trailingWidths, int spacing,
                            int keptTitleWidth);

class ItemHeaderRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;
    // What a long title keeps of its width before a trailing widget shows beside it.
    static constexpr int kKeptTitleWidth = 96;

    // A symbol lead is `symbolPixels` high, an emoji lead `emojiPixels`.
    explicit ItemHeaderRow(QWidget *parent = nullptr, int symbolPixels = 12, int emojiPixels = 14);

    void setLead(const ItemLead &lead);
    // The title in 13-point semibold; an empty title is left out.
    void setTitle(const std::string &title);
    // Puts `widget` after the flexible space, behind the trailing widgets added before it. Its
    // showing stays the caller's; where the row has no room for it, it is laid out of sight.
    void addTrailing(QWidget *widget);
    // Whether a trailing widget is shown and laid out inside the row.
    bool showsTrailing(const QWidget *widget) const;

    const ItemLead &lead() const { return m_lead; }
    SymbolView *symbolView() const { return m_symbol; }
    QLabel *emojiLabel() const { return m_emoji; }
    QLabel *titleLabel() const { return m_title; }

private:
    ItemLead m_lead;
    SymbolView *m_symbol;
    QLabel *m_emoji;
    QLabel *m_title;
};

} // namespace quillpane
