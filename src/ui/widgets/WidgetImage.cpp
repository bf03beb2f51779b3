/*
 * Polishes and sizes the widget, then renders it and its children into a transparent pixmap of
 * that size.
 */
#include "ui/widgets/WidgetImage.h"

#include <QWidget>

namespace quillpane {

QPixmap widgetImage(QWidget &widget)
{
    widget.ensurePolished();
    widget.adjustSize();
    QPixmap image(widget.size());
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace quillpane
