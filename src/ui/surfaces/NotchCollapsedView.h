#pragma once

// The notch strip: a black band a little wider than the notch, its bottom corners rounded, with
// the value chips of the pinned cards at its two ends. Painted from the chip list alone.

// moc cannot parse the C++20 library headers these pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "ui/surfaces/NotchChips.h"
#endif

#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace quillpane {

// The notch's black shape: square top corners, rounded bottom ones.
QPainterPath notchShape(const QRectF &bounds, qreal bottomRadius);
// The pixels of a window of `size` that notchShape covers. Without a compositor a window's
// transparent pixels are not see-through: the notch's windows take this shape instead, so what
// lies under their rounded corners stays in view.
QRegion notchMask(const QSize &size, qreal bottomRadius);

// The notch's own colours, dark on black whatever the appearance setting. Every role is set, so
// the application's palette changing with the theme leaves the notch's windows alone.
QPalette notchPalette();

class NotchCollapsedView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kBottomRadius = 14;

    NotchCollapsedView(double notchWidth, QWidget *parent = nullptr);

    void setChips(std::vector<NotchChip> chips);
    const std::vector<NotchChip> &chips() const { return m_chips; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_notchWidth;
    std::vector<NotchChip> m_chips;
};

} // namespace quillpane
