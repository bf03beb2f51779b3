#pragma once

// The small font and text-colour steps every card and window view repeats.

#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QPalette>

namespace quillpane {

// `base` (the application font by default) at `pixels` high and `weight`.
inline QFont pixelFont(int pixels, QFont::Weight weight, QFont base = QFont())
{
    base.setPixelSize(pixels);
    base.setWeight(weight);
    return base;
}

// A font of the form kit at `points` on a grid where the desktop's default text is 13, so
// the kit's text grows and shrinks with the desktop font.
inline QFont scaledFont(qreal points, QFont::Weight weight, QFont base = QFont())
{
    const qreal desktop = base.pointSizeF() > 0 ? base.pointSizeF() : QFontInfo(base).pointSizeF();
    base.setPointSizeF(desktop * points / 13.0);
    base.setWeight(weight);
    return base;
}

// Paints the label's text in `color`.
inline void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace quillpane
