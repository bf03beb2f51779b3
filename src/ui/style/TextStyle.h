#pragma once

// The small font and text-colour steps every card and window view repeats.

#include <QFont>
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

// Paints the label's text in `color`.
inline void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace quillpane
