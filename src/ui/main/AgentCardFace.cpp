/*
 * Paints a rounded panel in the control background colour behind one plain-text label. setAgent
 * stores the tracker id and shows the card's name in that label.
 */
#include "ui/main/AgentCardFace.h"

#include "ui/style/CardColors.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillpane {

AgentCardFace::AgentCardFace(QWidget *parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    // Plain text makes markup-like characters in a name show as written.
    m_name->setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    m_name->setFont(f);
    column->addWidget(m_name);
}

void AgentCardFace::setAgent(const std::string &trackerId, const std::string &cardName)
{
    m_trackerId = trackerId;
    m_name->setText(QString::fromStdString(cardName));
}

void AgentCardFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is resolved against this widget on each paint rather than stored.
    painter.setBrush(resolvedColor(systemColor(SystemColor::controlBackground), *this));
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

} // namespace quillpane
