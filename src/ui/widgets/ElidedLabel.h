#pragma once

// Card text on one line, cut with an ellipsis when it gets less than its full width. It asks
// for no width of its own, so a long name or title never widens the tile that shows it.

#include <QLabel>

namespace quillpane {

class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillpane
