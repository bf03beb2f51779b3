/*
 * Lays out and paints an action capsule from an ActionButtonLook. sizeHint and paint share the
 * same helpers, so the width reported for symbol, spacing and text is the width paint centres that
 * content in. A spinner look replaces symbol and text in both. Colours come from tintColor,
 * resolved against the given widget, and paint saves and restores the painter around its work.
 */
#include "ui/actions/ActionCapsule.h"

#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace quillpane {

namespace {
constexpr int kSpacing = 4;

// The symbol is one pixel smaller than the font size, so the default size 12 gives 11.
int symbolSize(const ActionCapsule::Metrics &metrics)
{
    return metrics.fontSize - 1;
}

// The small circular indicator at 0.7 of its size.
int spinnerSize(const ActionCapsule::Metrics &)
{
    // 16 × 0.7 = 11.2 rounds to 11, whatever the metrics are.
    return qRound(16 * 0.7);
}

// A symbol counts only when the look names one and the catalog can draw it, so an unknown name
// takes no room in layout or painting.
bool showsSymbol(const ActionButtonLook &look)
{
    return look.symbol && SymbolCatalog::contains(*look.symbol);
}
} // namespace

QFont ActionCapsule::font(const Metrics &metrics)
{
    return pixelFont(metrics.fontSize, QFont::Medium);
}

QSize ActionCapsule::sizeHint(const ActionButtonLook &look, const QString &text, const Metrics &metrics)
{
    const QFontMetrics fm(font(metrics));
    int width = 0;
    if (look.spinner) {
        width = spinnerSize(metrics);
    } else {
        if (showsSymbol(look))
            width += symbolSize(metrics);
        if (look.text) {
            if (width)
                width += kSpacing;
            // The fractional advance is rounded up, so a 30.2-pixel label reserves 31; paint
            // allows half a pixel for this before it elides.
            width += int(std::ceil(QFontMetricsF(font(metrics)).horizontalAdvance(text)));
        }
    }
    // The height is the tallest of a text line, the symbol and, only for a spinner, the spinner.
    // Example: symbol plus text at the defaults gives a width of 11 + 4 + 31 = 46, plus 16
    // padding, so 62.
    const int height = std::max({ fm.height(), symbolSize(metrics), look.spinner ? spinnerSize(metrics) : 0 });
    return { width + 2 * metrics.paddingH, height + 2 * metrics.paddingV };
}

QColor ActionCapsule::tintColor(ActionTint tint, const QWidget &widget)
{
    switch (tint) {
    case ActionTint::accent:
        return widget.palette().color(QPalette::Highlight);
    case ActionTint::red:
        return resolvedColor(systemColor(SystemColor::red), widget);
    case ActionTint::green:
        return resolvedColor(systemColor(SystemColor::green), widget);
    case ActionTint::secondary:
        return resolvedColor(systemColor(SystemColor::secondary), widget);
    case ActionTint::label:
        break;
    }
    // The label tint falls back to the primary label colour, and so does any value the switch does
    // not return for.
    return resolvedColor(systemColor(SystemColor::primary), widget);
}

void ActionCapsule::paint(QPainter &painter, const QWidget &widget, const QRect &rect, const ActionButtonLook &look,
                          const QString &text, const Metrics &metrics, double backgroundOpacity, double spinnerTurn,
                          double dim)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tintColor(look.tint, widget);
    // The secondary style keeps its fill in the primary label colour.
    const QColor fillBase = look.tint == ActionTint::secondary ? tintColor(ActionTint::label, widget) : tint;
    const QRectF area(rect);
    painter.setPen(Qt::NoPen);
    // The fill alpha is the hover-driven opacity times dim, so pressing fades the capsule and its
    // content together.
    painter.setBrush(withAlpha(fillBase, backgroundOpacity * dim));
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);

    const QColor foreground = withAlpha(tint, dim);
    const QRect inner = rect.adjusted(metrics.paddingH, metrics.paddingV, -metrics.paddingH, -metrics.paddingV);
    const double midY = inner.top() + inner.height() / 2.0;
    if (look.spinner) {
        const double size = spinnerSize(metrics);
        const QRectF box(inner.center().x() + 0.5 - size / 2, midY - size / 2, size, size);
        painter.setPen(QPen(withAlpha(foreground, 0.25), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(foreground, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Qt angles are in sixteenths of a degree and run anticlockwise, so the negated start
        // moves the 100-degree arc clockwise as spinnerTurn grows. A value of 0.25 starts it a
        // quarter turn clockwise from three o'clock.
        painter.drawArc(box.adjusted(1, 1, -1, -1), int(-spinnerTurn * 360 * 16), 100 * 16);
        painter.restore();
        return;
    }
    const QFont textFont = font(metrics);
    const QFontMetrics fm(textFont);
    const bool symbol = showsSymbol(look);
    int content = symbol ? symbolSize(metrics) : 0;
    if (look.text)
        content += (symbol ? kSpacing : 0) + fm.horizontalAdvance(text);
    // Centred as a group; a text wider than the button is cut at the right.
    double x = inner.left() + std::max(0, inner.width() - content) / 2.0;
    if (symbol) {
        const double size = symbolSize(metrics);
        SymbolCatalog::paint(painter, QRectF(x, midY - size / 2, size, size), *look.symbol, foreground);
        x += size + kSpacing;
    }
    if (look.text) {
        painter.setFont(textFont);
        painter.setPen(foreground);
        const QRectF textRect(x, inner.top(), std::max(0.0, inner.right() + 1 - x), inner.height());
        // Cut only what does not fit: the size hint rounds the advance up.
        const bool fits = QFontMetricsF(textFont).horizontalAdvance(text) <= textRect.width() + 0.5;
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fits ? text : fm.elidedText(text, Qt::ElideRight, int(textRect.width())));
    }
    painter.restore();
}

} // namespace quillpane
