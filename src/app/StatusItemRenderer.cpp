/*
 * Paints status-item images from a StatusItemDisplay: a horizontal strip of the tray glyph plus
 * the coloured texts, or a square tray icon. renderItemsImage measures every entry first and then
 * draws in a second pass, so the image size is known before painting. renderTrayIcon draws its
 * face (the first text, or the glyph when nothing fits), then optionally wraps it in a rim. Fonts
 * come from itemFont and separatorFont on every call, so measurement and drawing use the same
 * metrics.
 */
#include "app/StatusItemRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {
const QString kSeparator = QStringLiteral(" | ");
constexpr qreal kIconSize = 18;
constexpr qreal kTextStart = 24;
constexpr qreal kSymbolSize = 11;

// The glyph sits on an 18-unit grid scaled to the rectangle's width. It draws a filled tray
// outline and, above it, a rounded card.
void drawTrayGlyph(QPainter &p, const QRectF &r, const QColor &color)
{
    // A tray (open box) holding one card.
    const qreal u = r.width() / 18.0;
    QPainterPath tray;
    tray.moveTo(r.left() + 2 * u, r.top() + 10 * u);
    tray.lineTo(r.left() + 6 * u, r.top() + 10 * u);
    tray.lineTo(r.left() + 7 * u, r.top() + 12 * u);
    tray.lineTo(r.left() + 11 * u, r.top() + 12 * u);
    tray.lineTo(r.left() + 12 * u, r.top() + 10 * u);
    tray.lineTo(r.left() + 16 * u, r.top() + 10 * u);
    tray.lineTo(r.left() + 16 * u, r.top() + 15 * u);
    tray.lineTo(r.left() + 2 * u, r.top() + 15 * u);
    tray.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(tray);
    p.drawRoundedRect(QRectF(r.left() + 4.5 * u, r.top() + 3 * u, 9 * u, 6 * u), 1.2 * u, 1.2 * u);
}
// Surrounds the opaque parts of the image with a rim: the image drawn in the rim colour at
// every offset within the radius, the image itself on top.
QImage withOutline(const QImage &image, const QColor &outline)
{
    // An invalid colour means no rim, so the image is returned untouched.
    if (!outline.isValid())
        return image;
    // For example, a 32-pixel image gets radius 2. That draws the rim at the 13 offsets whose
    // distance is within 2.
    const int radius = std::max(1, image.width() / 16);
    QImage rim = image;
    {
        QPainter p(&rim);
        // SourceIn keeps each pixel's alpha but replaces its colour. The rim copy therefore has
        // the image's exact shape in the outline colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(rim.rect(), outline);
    }
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                p.drawImage(dx, dy, rim);
    p.drawImage(0, 0, image);
    return result;
}

} // namespace

StatusItemRenderer::Colors StatusItemRenderer::trayColors()
{
    // The light label, grey separator and dark, slightly translucent rim correspond to the three
    // Colors fields in order.
    return { QColor(0xf5, 0xf5, 0xf7), QColor(0x8e, 0x8e, 0x93), QColor(0x1d, 0x1d, 0x1f, 220) };
}

QFont StatusItemRenderer::itemFont()
{
    QFont f;
    f.setPointSizeF(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont StatusItemRenderer::separatorFont()
{
    QFont f;
    f.setPointSizeF(11);
    f.setWeight(QFont::Normal);
    return f;
}

QImage StatusItemRenderer::menuBarIcon(int pixels, const QColor &color)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawTrayGlyph(p, QRectF(0, 0, pixels, pixels), color);
    return image;
}

// Sizes are in points. The pixel buffer is scaled by devicePixelRatio, so text stays sharp on
// dense screens.
QImage StatusItemRenderer::renderItemsImage(const StatusItemDisplay &display, const Colors &colors,
                                            qreal devicePixelRatio, const SymbolPainter &symbols)
{
    const QFont font = itemFont();
    const QFont sepFont = separatorFont();
    const QFontMetricsF metrics(font);
    const QFontMetricsF sepMetrics(sepFont);
    const qreal sepWidth = sepMetrics.horizontalAdvance(kSeparator);
    const qreal sepHeight = sepMetrics.height();

    struct ItemLayout
    {
        QString text;
        QSizeF textSize;
        qreal totalWidth = 0;
        bool hasSymbol = false;
    };
    std::vector<ItemLayout> layouts;
    qreal textsWidth = 0;
    qreal tallest = 0;
    // First pass: measures every entry to get the total width and the tallest text before anything
    // is drawn.
    for (const auto &entry : display.entries) {
        ItemLayout l;
        l.text = QString::fromStdString(entry.text);
        l.textSize = QSizeF(metrics.horizontalAdvance(l.text), metrics.height());
        // A symbol is laid out only in title mode, for an entry with an icon, and when a painter
        // was given.
        l.hasSymbol = display.mode == StatusItemDisplay::Mode::title && entry.icon && symbols;
        // A symbol takes its 11-point box plus one space width before the text.
        l.totalWidth = l.textSize.width() + (l.hasSymbol ? kSymbolSize + metrics.horizontalAdvance(' ') : 0);
        textsWidth += l.totalWidth;
        tallest = std::max(tallest, l.textSize.height());
        layouts.push_back(std::move(l));
    }
    // n entries need n - 1 separators. Zero entries need none.
    const qreal gaps = layouts.empty() ? 0 : static_cast<qreal>(layouts.size() - 1);
    // For example, texts 30 and 40 points wide with a 12-point separator give 24 + 70 + 12 = 106
    // points, which is 212 pixels at ratio 2.
    const qreal width = kTextStart + textsWidth + sepWidth * gaps;
    const qreal height = layouts.empty() ? kIconSize : std::max(kIconSize, tallest + 4);

    QImage image(QSize(static_cast<int>(std::ceil(width * devicePixelRatio)),
                       static_cast<int>(std::ceil(height * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The glyph is centred vertically within the strip's height.
    drawTrayGlyph(p, QRectF(0, (height - kIconSize) / 2, kIconSize, kIconSize), colors.label);

    qreal x = kTextStart;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const auto &l = layouts[i];
        const auto &entry = display.entries[i];
        qreal textX = x;
        if (l.hasSymbol) {
            const QRectF box(x, (height - kSymbolSize) / 2, kSymbolSize, kSymbolSize);
            // The text moves right only when the painter actually drew the symbol. The width
            // reserved in the layout stays either way, so later items keep their places.
            if (symbols(p, box, *entry.icon, entry.iconColor))
                textX += kSymbolSize + metrics.horizontalAdvance(' ');
        }
        p.setFont(font);
        p.setPen(entry.color.value_or(colors.label));
        // The box is one point wider than the measured text, so the measured width fits inside it.
        p.drawText(QRectF(textX, (height - tallest) / 2, l.textSize.width() + 1, l.textSize.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.text);
        x += l.totalWidth;
        // A separator follows every entry but the last, in the secondary colour and the
        // regular-weight font.
        if (i + 1 < layouts.size()) {
            p.setFont(sepFont);
            p.setPen(colors.secondary);
            p.drawText(QRectF(x, (height - sepHeight) / 2, sepWidth + 1, sepHeight),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kSeparator);
            x += sepWidth;
        }
    }
    return image;
}

QImage StatusItemRenderer::renderTrayIcon(const StatusItemDisplay &display, const Colors &colors, int pixels)
{
    // A non-positive size yields a null image.
    if (pixels <= 0)
        return {};
    return withOutline(renderTrayFace(display, colors, pixels), colors.outline);
}

// Shows the first entry only. Other entries never appear in the square icon.
QImage StatusItemRenderer::renderTrayFace(const StatusItemDisplay &display, const Colors &colors, int pixels)
{
    if (display.entries.empty())
        return menuBarIcon(pixels, colors.label);
    const auto &entry = display.entries.front();
    const QString text = QString::fromStdString(entry.text);
    QFont font = itemFont();
    // Shrink down to a third of the icon's height; below that it would not be readable.
    const int minimum = std::max(6, pixels / 3);
    // For example, 24 pixels tries font sizes 12 down to 8. Sizes under 12 pixels give a start
    // below the minimum of 6, so the loop never runs and the glyph is returned.
    for (int size = pixels / 2; size >= minimum; --size) {
        font.setPixelSize(size);
        const QFontMetricsF m(font);
        // Room at the sides for the rim.
        if (m.horizontalAdvance(text) <= pixels - (colors.outline.isValid() ? 2 * (pixels / 16) : 0)) {
            QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font);
            p.setPen(entry.color.value_or(colors.label));
            p.drawText(QRectF(0, 0, pixels, pixels), Qt::AlignCenter | Qt::TextSingleLine, text);
            return image;
        }
    }
    // No size down to the minimum fits, so the application glyph stands in for the text.
    return menuBarIcon(pixels, colors.label);
}

} // namespace quillpane
