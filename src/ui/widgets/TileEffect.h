#pragma once

// The shadow under a card tile and its hover zoom about the centre. Both may paint outside the
// tile's own rectangle, which an effect (unlike paintEvent) is allowed to do.

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QSize>

class QWidget;

namespace quillpane {

class TileEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    // The shadow is a blurred rounded rectangle of that corner radius in the owner's
    // light or dark shadow colour.
    TileEffect(QWidget *owner, double cornerRadius);

    void setScale(double scale);
    double scale() const { return m_scale; }

    void setShadow(bool shadow);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QWidget *m_owner;
    double m_cornerRadius;
    double m_scale = 1.0;
    bool m_shadow = true;
    QImage m_shadowImage;
    QSize m_shadowSize;
    QColor m_shadowColor;
};

} // namespace quillpane
