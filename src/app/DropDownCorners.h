#pragma once

// The drop-down's four rounded corners, cut smooth. It lies over the window's content, takes no
// input, and paints only the corners: it erases what the content drew outside the card's curve
// (partly along the curve itself) and puts the frame's shadow back behind what is left. A mask
// on the content could only cut whole pixels, which shows as a jagged, almost square edge.

#include <QWidget>

namespace quillpane {

class DropDownCorners : public QWidget
{
    Q_OBJECT

public:
    explicit DropDownCorners(QWidget *window);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillpane
