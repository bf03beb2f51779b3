#pragma once

// Card text on one line, cut with an ellipsis when it gets less than its full width. It asks
// for no width of its own, so a long name or title never widens the tile that shows it.

#include <QLabel>

namespace quillpane {

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    // Where the ellipsis goes (the end by default; the middle keeps both ends of a path).
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    // The text as painted at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

} // namespace quillpane
