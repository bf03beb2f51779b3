#include "ui/items/StatusGroupCardItemView.h"

#include "platform/UrlOpener.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/StatusRows.h"

namespace quillpane {

StatusGroupCardItemView::StatusGroupCardItemView(const ItemViewServices &services, QWidget *parent)
    : ItemColumnView(parent, 10)
    , m_opener(services.opener)
    , m_rows(new StatusRows(this))
{
    addPart(m_rows);
    m_rows->setOnOpen([this](const std::string &url) {
        // An address that does not parse, or has no scheme, opens nothing.
        if (m_opener)
            m_opener->open(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    });
}

void StatusGroupCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = statusGroupItemModel(card);
    std::optional<ItemHeader> header;
    if (m_model.title)
        header = ItemHeader { {}, *m_model.title };
    showHeader(header);
    if (!m_summary || m_summaryColor != m_model.summaryColor) {
        // The badge's look is fixed when it is made: a new colour makes a new badge.
        delete m_summary;
        CapsuleLook look;
        look.pixels = 10;
        look.weight = QFont::Medium;
        look.horizontalPadding = 8;
        look.verticalPadding = 4;
        look.fillTone = m_model.summaryColor;
        look.fillOpacity = 0.1;
        look.dot = m_model.summaryColor;
        m_summary = new CapsuleBadge(look, this);
        m_summaryColor = m_model.summaryColor;
        headerRow()->addTrailing(m_summary);
    }
    m_summary->setText(m_model.summaryText);
    m_rows->setVisible(!m_model.services.empty());
    m_rows->setModel(&m_model);
}

} // namespace quillpane
