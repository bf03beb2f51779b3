/*
 * Draws a faint full ring with a 100-degree arc over it. A looping animation turns the arc from 0
 * to 360 degrees each second and repaints on every value. Showing the widget starts the animation
 * and hiding it stops it, so a hidden indicator never repaints.
 */
#include "ui/widgets/ActivityIndicator.h"

#include "ui/style/CardColors.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace quillpane {

ActivityIndicator::ActivityIndicator(int diameter, QWidget *parent, int frame)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_spin(new QVariantAnimation(this))
{
    // The widget is the larger of the diameter and the frame, so a frame of 0 leaves it exactly
    // the diameter.
    const int side = std::max(diameter, frame);
    setFixedSize(side, side);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

bool ActivityIndicator::isSpinning() const
{
    return m_spin->state() == QAbstractAnimation::Running;
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring shrinks by one pen width so the stroke stays inside the diameter: a diameter of 16
    // gives a pen of 2 and a ring of 14.
    const double pen = std::max(1.5, m_diameter / 8.0);
    const double d = m_diameter - pen;
    const QRectF box((width() - d) / 2, (height() - d) / 2, d, d);
    const QColor color = resolvedColor(systemColor(SystemColor::secondary), *this);
    painter.setPen(QPen(withAlpha(color, 0.25), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arc angles in sixteenths of a degree, and negating the angle turns the arc
    // clockwise.
    painter.drawArc(box, static_cast<int>(-m_angle * 16), 100 * 16);
}

} // namespace quillpane
