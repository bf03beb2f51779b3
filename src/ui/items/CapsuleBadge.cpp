/*
 * Builds a text badge from a label inside a horizontal row, then paints the capsule and optional
 * dot behind that label. The row's margins hold the padding and, when a dot is set, room for the
 * dot. The look is copied in at construction and does not change afterwards; only the text
 * changes, through setText.
 */
#include "ui/items/CapsuleBadge.h"

#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quillpane {

CapsuleBadge::CapsuleBadge(const CapsuleLook &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_label(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    // The dot's room is its diameter plus its 4-pixel gap, and only the left margin gets it. With
    // the defaults, 6 + 4 + 6 of padding puts the text 16 pixels from the left edge.
    const int dotRoom = look.dot ? look.dotDiameter + 4 : 0;
    row->setContentsMargins(look.horizontalPadding + dotRoom, look.verticalPadding, look.horizontalPadding,
                            look.verticalPadding);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(look.monospaced ? fixedPitchFont(look.pixels, look.weight)
                                     : pixelFont(look.pixels, look.weight));
    setLabelTone(m_label, look.textTone);
    row->addWidget(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleBadge::setText(const std::string &text)
{
    m_label->setText(QString::fromStdString(text));
}

void CapsuleBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = resolvedColor(m_look.fillTone, *this);
    fill.setAlphaF(float(m_look.fillOpacity));
    painter.setBrush(fill);
    // A radius of half the height turns both ends into full semicircles, whatever height the
    // label's font gives the row.
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (m_look.dot) {
        painter.setBrush(resolvedColor(*m_look.dot, *this));
        const double d = m_look.dotDiameter;
        // The dot sits in the left padding, vertically centred, inside the room the left margin
        // leaves.
        painter.drawEllipse(QRectF(m_look.horizontalPadding, (height() - d) / 2.0, d, d));
    }
}

} // namespace quillpane
