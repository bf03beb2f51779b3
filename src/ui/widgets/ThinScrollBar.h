#pragma once

// A thin scroll bar without arrow buttons: a rounded handle in the text colour, faint over a
// clear track. Its colours are read from the palette at every paint, so it follows the
// appearance; a small proxy style gives the geometry (no buttons) that hit-testing uses.

#include <QScrollBar>

namespace quillpane {

class ThinScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    static constexpr int kThickness = 8;

    explicit ThinScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The handle's rectangle in the bar.
    QRect handleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

} // namespace quillpane
