#include "ui/widgets/TileEffect.h"

#include "ui/style/CardColors.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace quillpane {

namespace {

constexpr int kShadowOffsetY = 2;
// Three box passes of this radius come close to a blur of radius 20.
constexpr int kBlurPassRadius = 8;
constexpr int kShadowMargin = 3 * kBlurPassRadius;

void boxBlur(QImage &mask, int radius, bool horizontal)
{
    const int w = mask.width();
    const int h = mask.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const qsizetype stride = mask.bytesPerLine();
    uchar *bits = mask.bits(); // detaches once, not per pixel
    // Along a line, consecutive pixels are one byte apart across and a stride apart down.
    const qsizetype step = horizontal ? 1 : stride;
    std::vector<int> line(length);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        uchar *first = horizontal ? bits + l * stride : bits + l;
        for (int i = 0; i < length; ++i)
            line[i] = first[i * step];
        int sum = 0;
        for (int i = 0; i <= radius && i < length; ++i)
            sum += line[i];
        for (int i = 0; i < length; ++i) {
            first[i * step] = static_cast<uchar>(sum / window);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum -= (out >= 0) ? line[out] : 0;
            sum += (in < length) ? line[in] : 0;
        }
    }
}

// The blurred rounded rectangle under a tile of that size, margins included.
QImage shadowImage(const QSize &size, double cornerRadius, const QColor &color)
{
    QImage mask(size + QSize(2 * kShadowMargin, 2 * kShadowMargin), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(kShadowMargin, kShadowMargin), QSizeF(size)), cornerRadius,
                          cornerRadius);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask, kBlurPassRadius, true);
        boxBlur(mask, kBlurPassRadius, false);
    }
    QImage shadow = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&shadow);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shadow.rect(), color);
    return shadow;
}

// Tiles of one size share their shadow: the list shows many alike, and each blur costs
// milliseconds. Painting happens on the GUI thread only.
QImage sharedShadowImage(const QSize &size, double cornerRadius, const QColor &color)
{
    struct Entry
    {
        QSize size;
        double cornerRadius;
        QRgb color;
        QImage image;
    };
    static std::vector<Entry> cache;
    constexpr std::size_t kEntries = 16;
    for (const Entry &entry : cache) {
        if (entry.size == size && entry.cornerRadius == cornerRadius && entry.color == color.rgba())
            return entry.image;
    }
    if (cache.size() >= kEntries)
        cache.erase(cache.begin()); // the oldest
    cache.push_back({ size, cornerRadius, color.rgba(), shadowImage(size, cornerRadius, color) });
    return cache.back().image;
}

// Whether a widget inside the owner paints through an effect of its own (a row's zoom, a fade).
bool holdsAnEffect(const QWidget &owner)
{
    const QList<QWidget *> inside = owner.findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(), [](const QWidget *w) {
        const QGraphicsEffect *effect = w->graphicsEffect();
        return effect && effect->isEnabled();
    });
}

} // namespace

TileEffect::TileEffect(QWidget *owner, double cornerRadius)
    : m_owner(owner)
    , m_cornerRadius(cornerRadius)
{
}

void TileEffect::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    updateBoundingRect();
    update();
}

void TileEffect::setShadow(bool shadow)
{
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    updateBoundingRect();
    update();
}

QRectF TileEffect::boundingRectFor(const QRectF &rect) const
{
    const double growX = rect.width() * (m_scale - 1) / 2 + 1;
    const double growY = rect.height() * (m_scale - 1) / 2 + 1;
    const double margin = m_shadow ? kShadowMargin : 0;
    return rect.adjusted(-margin - growX, -margin - growY, margin + growX, margin + growY + kShadowOffsetY);
}

void TileEffect::draw(QPainter *painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    if (m_scale != 1.0) {
        const QPointF centre = source.center();
        QTransform zoom;
        zoom.translate(centre.x(), centre.y());
        zoom.scale(m_scale, m_scale);
        zoom.translate(-centre.x(), -centre.y());
        painter->setTransform(zoom, true);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    if (m_shadow) {
        const QColor color = resolvedColor(cardColors::cardShadow(), *m_owner);
        const QSize size = source.size().toSize();
        if (size != m_shadowSize || color != m_shadowColor) {
            m_shadowImage = sharedShadowImage(size, m_cornerRadius, color);
            m_shadowSize = size;
            m_shadowColor = color;
        }
        painter->drawImage(source.topLeft() + QPointF(-kShadowMargin, -kShadowMargin + kShadowOffsetY),
                           m_shadowImage);
    }
    // Drawn in place, the source paints with this effect's painter still open on the window's
    // buffer, and an effect inside cannot open its own there: Qt warns and leaves that widget
    // blank. With one inside, the source is drawn through an image of its own instead.
    if (m_scale == 1.0 && !holdsAnEffect(*m_owner)) {
        drawSource(painter);
    } else {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->drawPixmap(offset, pixmap);
    }
    painter->restore();
}

} // namespace quillpane
