#pragma once

// The bodies of the item views that draw many rows (a table's cells, a log's lines, a
// pipeline's tasks): one widget each, no child per row or text. A body lays itself out in one
// function that both measures and paints, so the height it reports and the pixels it draws
// never disagree; the height is kept per width, and only the rows inside the exposed area
// are painted.

#include "ui/style/CardColors.h"

#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace quillpane {

// Where a body lays out, measures and (when it has a painter) paints.
class ItemCanvas
{
public:
    ItemCanvas(const QWidget &widget, int width, QPainter *painter = nullptr, QRect exposed = {});

    int width() const { return m_width; }
    QPainter *painter() const { return m_painter; }
    // Whether the band from `top`, `height` high, is to be painted now.
    bool shows(int top, int height) const;
    QRect exposed() const { return m_exposed; }
    QColor color(const AdaptiveColor &color, double alpha = 1) const;

    // Collects the rectangles that take clicks or tooltips, by index.
    void setHits(std::vector<std::pair<QRect, int>> *hits) { m_hits = hits; }
    void hit(const QRect &rect, int index);

    // At most `maxLines` lines of `text` within `width` (outside text is bounded first).
    static QStringList lines(const QString &text, const QFont &font, int width, int maxLines);
    // The height of `lines` lines of `font`.
    static int linesHeight(int lines, const QFont &font);
    static int textWidth(const QString &text, const QFont &font);
    // Draws `lines` from the top of `box` with the horizontal `alignment`.
    void drawLines(const QStringList &lines, const QFont &font, const QColor &color, const QRect &box,
                   Qt::Alignment alignment = Qt::AlignLeft, bool struckOut = false);
    // One line, cut with an ellipsis to `box`'s width, centred vertically in it.
    void drawLine(const QString &text, const QFont &font, const QColor &color, const QRect &box,
                  Qt::Alignment alignment = Qt::AlignLeft);
    void symbol(const QRectF &square, const std::string &name, const QColor &color);
    void fill(const QRectF &rect, double radius, const QColor &color);
    // A line of `lineWidth` inside the edge of the rounded rectangle.
    void stroke(const QRectF &rect, double radius, const QColor &color, double lineWidth = 1);
    void fillCircle(const QPointF &centre, double diameter, const QColor &color);
    // A `height` track with a gradient fill of `fraction` of its width, from `color` to
    // `color` at `endAlpha`.
    void slimBar(const QRectF &rect, double radius, const QColor &track, const QColor &color, double endAlpha,
                 double fraction);
    // A text on a capsule padded by `padX`, `padY`; its size. Paints at `topLeft`.
    QSize capsule(const QPoint &topLeft, const QString &text, const QFont &font, const QColor &textColor,
                  const QColor &fill, int padX, int padY);
    static QSize capsuleSize(const QString &text, const QFont &font, int padX, int padY);

private:
    const QWidget &m_widget;
    int m_width;
    QPainter *m_painter;
    QRect m_exposed;
    std::vector<std::pair<QRect, int>> *m_hits = nullptr;
};

class PaintedBody : public QWidget
{
    Q_OBJECT
public:
    explicit PaintedBody(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Lays the body out at the canvas's width, painting as it goes when the canvas paints;
    // its height.
    virtual int lay(ItemCanvas &canvas) const = 0;
    // What the body shows changed: its height and pixels are stale.
    void relayout();
    // The index of the hit rectangle under `pos` at the current width, or -1.
    int hitAt(const QPoint &pos) const;
    // The hit rectangle of `index`, or an empty one.
    QRect hitRect(int index) const;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

// A body that paints a view model its view owns and keeps for as long as the body lives.
template<typename Model> class ModelBody : public PaintedBody
{
public:
    using PaintedBody::PaintedBody;
    void setModel(const Model *model)
    {
        m_model = model;
        relayout();
    }

protected:
    const Model *m_model = nullptr;
};

} // namespace quillpane
