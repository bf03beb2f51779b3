#include "ui/items/ItemHeaderRow.h"

#include "ui/style/TextStyle.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillpane {

ItemLead itemLead(const CardData &card, const AdaptiveColor &tint, const std::string &fallbackSymbol)
{
    if (card.icon)
        return { ItemLead::Kind::symbol, *card.icon, tint };
    if (card.emoji)
        return { ItemLead::Kind::emoji, *card.emoji, tint };
    if (!fallbackSymbol.empty())
        return { ItemLead::Kind::symbol, fallbackSymbol, tint };
    return { ItemLead::Kind::none, {}, tint };
}

ItemHeaderRow::ItemHeaderRow(QWidget *parent, int symbolPixels, int emojiPixels)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_symbol(new SymbolView({}, symbolPixels, systemColor(SystemColor::primary), this))
    , m_emoji(new QLabel(this))
    , m_title(new ElidedLabel(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_emoji->setTextFormat(Qt::PlainText);
    m_emoji->setFont(pixelFont(emojiPixels, QFont::Normal));
    m_title->setFont(pixelFont(13, QFont::DemiBold));
    setLabelTone(m_title, systemColor(SystemColor::primary));
    m_row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_row->addWidget(m_emoji, 0, Qt::AlignVCenter);
    // The title takes what the trailing widgets leave and is cut short beyond it.
    m_row->addWidget(m_title, 1, Qt::AlignVCenter);
    setLead({});
    setTitle({});
}

void ItemHeaderRow::setLead(const ItemLead &lead)
{
    m_lead = lead;
    m_symbol->setVisible(lead.kind == ItemLead::Kind::symbol);
    m_emoji->setVisible(lead.kind == ItemLead::Kind::emoji);
    if (lead.kind == ItemLead::Kind::symbol) {
        m_symbol->setSymbol(lead.text);
        m_symbol->setColor(lead.tint);
    }
    m_emoji->setText(lead.kind == ItemLead::Kind::emoji ? QString::fromStdString(lead.text) : QString());
}

void ItemHeaderRow::setTitle(const std::string &title)
{
    m_title->setText(QString::fromStdString(title));
    // Hidden titles still hold the flexible space, so the trailing widgets stay at the end.
    QSizePolicy policy = m_title->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_title->setSizePolicy(policy);
    m_title->setVisible(!title.empty());
}

void ItemHeaderRow::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

} // namespace quillpane
