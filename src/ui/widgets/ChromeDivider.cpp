/*
 * Paints its whole area, one pixel high and stretched across the offered width, in the separator
 * colour resolved for this widget.
 */
#include "ui/widgets/ChromeDivider.h"

#include "ui/style/CardColors.h"

#include <QPainter>

namespace quillpane {

ChromeDivider::ChromeDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChromeDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolvedColor(systemColor(SystemColor::separator), *this));
}

} // namespace quillpane
