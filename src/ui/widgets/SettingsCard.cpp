#include "ui/widgets/SettingsCard.h"

#include "ui/style/CardColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillpane {

SettingsCard::SettingsCard(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    // One more pixel below for the shadow, which falls under the card.
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding + 1);
    layout->setSpacing(0);
    // Content that can grow (a row with a spacer) fills the width; other content keeps its
    // own width at the leading edge.
    const bool grows = content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    layout->addWidget(content, 0, grows ? Qt::AlignTop : Qt::AlignLeading | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The padding keeps the content away from the rounded corners, so the card needs no clip mask.
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -1);

    // A soft shadow: black at 4 %, about 2 px of blur, 1 px down.
    for (int spread = 2; spread >= 1; --spread) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 1).adjusted(-spread / 2.0, 0, spread / 2.0, spread / 2.0),
                              kRadius + spread / 2.0, kRadius + spread / 2.0);
        painter.fillPath(shadow, QColor(0, 0, 0, 5));
    }

    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    painter.fillPath(shape, resolvedColor(systemColor(SystemColor::controlBackground), *this));

    // A half-point outline inside the edge in the primary colour at 6 %.
    QPen pen(withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.06), 0.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), kRadius - 0.25, kRadius - 0.25);
}

} // namespace quillpane
