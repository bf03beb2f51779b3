#pragma once

// A widget drawn off screen into a transparent image at its own size: the drag images.

#include <QPixmap>

class QWidget;

namespace quillpane {

QPixmap widgetImage(QWidget &widget);

} // namespace quillpane
