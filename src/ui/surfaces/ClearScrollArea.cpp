/*
 * A frameless, vertical-only scroll area with a thin scroll bar. Neither the area nor its viewport
 * paints a background, so content set through setContent shows what lies behind.
 */
#include "ui/surfaces/ClearScrollArea.h"

#include "ui/widgets/ThinScrollBar.h"

namespace quillpane {

ClearScrollArea::ClearScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThinScrollBar(Qt::Vertical, this));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void ClearScrollArea::setContent(QWidget *content)
{
    setWidget(content);
    // setWidget turns the palette fill on.
    content->setAutoFillBackground(false);
}

} // namespace quillpane
