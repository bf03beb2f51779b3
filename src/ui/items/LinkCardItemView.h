#pragma once

// A link item: one clickable row of a glyph, the title, the link's label (or address) in blue
// and the subtitle, with an arrow that says the link opens outside. A click anywhere on the
// row hands the address to the desktop. What shows is worked out by linkModel.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/ItemViewServices.h"

#include <optional>
#include <string>

class QLabel;

namespace quillpane {

class ElidedLabel;
class SymbolView;

struct LinkModel
{
    ItemLead lead; // a symbol at 14, an emoji at 16
    std::string title;
    // The label when present (even empty), else the address.
    std::string linkText;
    std::optional<std::string> subtitle;
    // What a click opens: the address, never the label.
    std::string url;
    bool operator==(const LinkModel &) const = default;
};

LinkModel linkModel(const CardData &card);

class LinkCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit LinkCardItemView(ItemViewServices services = {}, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const LinkModel &model() const { return m_model; }
    bool isHovering() const { return m_hovering; }

    // A click on the row: the address to the desktop, when it parses.
    void open();

    QLabel *titleLabel() const { return m_title; }
    ElidedLabel *linkLabel() const { return m_link; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    SymbolView *arrow() const { return m_arrow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHovering(bool hovering);
    // In a narrow tile the arrow, then the lead symbol, give their room to the link's label
    // before it is cut: the whole row opens the link, they only mark it.
    void fitLabel();

    ItemViewServices m_services;
    LinkModel m_model;
    bool m_hovering = false;
    bool m_pressed = false;
    SymbolView *m_symbol;
    QLabel *m_emoji;
    QLabel *m_title;
    ElidedLabel *m_link;
    QLabel *m_subtitle;
    SymbolView *m_arrow;
};

} // namespace quillpane
