/*
 * Builds the frame shared by item views: a vertical layout that starts with a hidden header row
 * and a hidden caption in the secondary tone. Subclasses insert their own parts between the two,
 * then show or hide the header and caption for each item.
 */
#include "ui/items/ItemColumnView.h"

#include "ui/items/ItemHeaderRow.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/WrappingLabel.h"

#include <QVBoxLayout>

namespace quillpane {

ItemColumnView::ItemColumnView(QWidget *parent, int spacing)
    : CardItemView(parent)
    , m_column(new QVBoxLayout(this))
    , m_header(new ItemHeaderRow(this))
    , m_caption(new WrappingLabel(11, QFont::Medium, this))
{
    m_column->setContentsMargins(12, 10, 12, 10);
    m_column->setSpacing(spacing);
    m_column->addWidget(m_header);
    m_column->addWidget(m_caption);
    setLabelTone(m_caption, systemColor(SystemColor::secondary));
    m_header->hide();
    m_caption->hide();
}

void ItemColumnView::addPart(QWidget *part, Qt::Alignment alignment)
{
    part->setParent(this);
    // The caption stays the last layout item, so count() - 1 is its index. Each new part lands
    // just above it, after the parts added before.
    m_column->insertWidget(m_column->count() - 1, part, 0, alignment);
}

void ItemColumnView::showHeader(const std::optional<ItemHeader> &header)
{
    m_header->setVisible(header.has_value());
    if (!header)
        return;
    m_header->setLead(header->lead);
    m_header->setTitle(header->title);
}

void ItemColumnView::showCaption(const std::optional<std::string> &caption)
{
    m_caption->setVisible(caption.has_value());
    m_caption->setText(QString::fromStdString(caption.value_or(std::string())));
}

void ItemColumnView::setCaptionCentred(bool centred)
{
    m_caption->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
}

} // namespace quillpane
