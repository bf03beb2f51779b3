#pragma once

// Plain text that wraps at word boundaries, and anywhere inside a word too long for a line, so
// a long word, address or identifier from a card never widens the row that shows it.

#include <QLabel>

#include <QTextLayout>

namespace quillpane {

class WrappingLabel : public QLabel
{
    Q_OBJECT
public:
    WrappingLabel(int pixels, QFont::Weight weight, QWidget *parent = nullptr);

    // The narrowest the label lets a layout make it: its natural width up to `cap` (0 by
    // default, so the text always yields). A side label keeps a short text whole this way.
    void setMinimumWidthCap(int cap);
    // At most this many wrapped lines, the last ended with "…" when the text goes on.
    void setMaximumLines(int lines);

    // What is laid out: the beginning of a huge text, ended with "…".
    QString shownText() const;

    QSize sizeHint() const override;
    // An empty text still takes its line.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int naturalWidth() const;
    // Lays the text out in `layout` at `width`; its height.
    qreal laidOut(QTextLayout &layout, int width) const;

    int m_minimumWidthCap = 0;
    int m_maxLines;
    // The last height laid out, by width, text and font: a layout pass asks several times.
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
    mutable QString m_cachedText;
    mutable QFont m_cachedFont;
};

} // namespace quillpane
