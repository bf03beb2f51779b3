/*
 * Draws a checkable button as a pill track with a round knob; QAbstractButton keeps the checked
 * state and clicks, and paintEvent reads isChecked, isEnabled and hasFocus at each paint.
 */
#include "ui/widgets/SwitchToggle.h"

#include "ui/style/CardColors.h"

#include <QPainter>

namespace quillpane {

SwitchToggle::SwitchToggle(const QString &accessibleText, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setText(accessibleText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The 32×18 track is centred in whatever size the layout gives: in a 40×24 widget it starts at
    // (4, 3).
    const QRectF track = QRectF(0, 0, kWidth, kHeight).translated((width() - kWidth) / 2.0, (height() - kHeight) / 2.0);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    const QColor fill = isChecked() ? palette().color(QPalette::Highlight) : withAlpha(primary, 0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, kHeight / 2.0, kHeight / 2.0);

    // A 14 px knob inset 2 px, so when on it starts at track.right() - 16.
    const qreal knob = kHeight - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    // A faint copy half a pixel lower, under the white knob, acts as its shadow.
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(palette().color(QPalette::Highlight), 0.5), 2));
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), kHeight / 2.0 - 1, kHeight / 2.0 - 1);
    }
}

} // namespace quillpane
