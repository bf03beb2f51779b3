#pragma once

// The header row most item views start with: the item's symbol or emoji, its title, a flexible
// space and the view's own trailing widgets (a count badge, a copy button).

#include "model/CardData.h"
#include "ui/style/CardColors.h"

#include <QWidget>

#include <string>

class QHBoxLayout;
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

class ItemHeaderRow : public QWidget
{
    Q_OBJECT
public:
    // A symbol lead is `symbolPixels` high, an emoji lead `emojiPixels`.
    explicit ItemHeaderRow(QWidget *parent = nullptr, int symbolPixels = 12, int emojiPixels = 14);

    void setLead(const ItemLead &lead);
    // The title in 13-point semibold; an empty title is left out.
    void setTitle(const std::string &title);
    // Puts `widget` after the flexible space, behind the trailing widgets added before it.
    void addTrailing(QWidget *widget);

    const ItemLead &lead() const { return m_lead; }
    SymbolView *symbolView() const { return m_symbol; }
    QLabel *emojiLabel() const { return m_emoji; }
    QLabel *titleLabel() const { return m_title; }

private:
    ItemLead m_lead;
    QHBoxLayout *m_row;
    SymbolView *m_symbol;
    QLabel *m_emoji;
    QLabel *m_title;
};

} // namespace quillpane
