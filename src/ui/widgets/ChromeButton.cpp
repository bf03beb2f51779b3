/*
 * A Look fixes everything a chrome button paints: its symbols, text font, padding, colours and
 * fill. sizeHint and paintEvent walk the same sequence of leading symbol, text and trailing
 * symbol, each followed by the spacing, so the painted content matches the measured size.
 * hitButton uses the padding to decide whether a press counts.
 */
#include "ui/widgets/ChromeButton.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QPainter>

#include <algorithm>

namespace quillpane {

// Only the symbol name varies; the symbol size, padding, white foreground and rounded blue fill
// are fixed here, and the other fields keep Look's defaults.
ChromeButton::Look ChromeButton::prominentLook(std::string leadingSymbol)
{
    Look look;
    look.leadingSymbol = std::move(leadingSymbol);
    look.leadingSymbolSize = 13;
    look.padding = QMargins(10, 4, 10, 4);
    look.foreground = AdaptiveColor { Qt::white, Qt::white };
    look.fill = Fill::rounded;
    look.fillColor = systemColor(SystemColor::blue);
    return look;
}

ChromeButton::ChromeButton(const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    if (m_look.handCursor)
        setCursor(Qt::PointingHandCursor);
    // An edge-bound trailing symbol needs the button to grow to the width it is offered; otherwise
    // the button keeps its hinted size.
    if (m_look.trailingAtEdge)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ChromeButton::textFont() const
{
    return pixelFont(m_look.textPixelSize, m_look.textWeight, font());
}

QSize ChromeButton::sizeHint() const
{
    // The width is the text plus each present symbol and its spacing, inside the padding, and the
    // height is the tallest of the text and the symbols. Example: a 40-pixel text with a 13-pixel
    // leading symbol, spacing 6 and the padding of prominentLook gives 40 + 19 + 20 = 79.
    const QFontMetrics metrics(textFont());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!m_look.leadingSymbol.empty()) {
        width += m_look.leadingSymbolSize + m_look.spacing;
        height = std::max(height, m_look.leadingSymbolSize);
    }
    if (!m_look.trailingSymbol.empty()) {
        width += m_look.trailingSymbolSize + m_look.spacing;
        height = std::max(height, m_look.trailingSymbolSize);
    }
    return QSize(width + m_look.padding.left() + m_look.padding.right(),
                 height + m_look.padding.top() + m_look.padding.bottom());
}

QSize ChromeButton::minimumSizeHint() const
{
    // Layouts can never squeeze the button below its full content.
    return sizeHint();
}

bool ChromeButton::hitButton(const QPoint &pos) const
{
    // Without paddingTakesClick, presses in the padding are ignored even though the hand cursor
    // shows there.
    if (m_look.paddingTakesClick)
        return rect().contains(pos);
    return rect().marginsRemoved(m_look.padding).contains(pos);
}

void ChromeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A held-down button draws both its fill and its foreground at 70% of their usual opacity.
    const double pressedDim = isDown() ? 0.7 : 1.0;

    if (m_look.fill != Fill::none) {
        const QColor fill =
            withAlpha(resolvedColor(m_look.fillColor, *this), m_look.fillOpacity * pressedDim);
        const QRectF area(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        switch (m_look.fill) {
        case Fill::rect:
            painter.drawRect(area);
            break;
        case Fill::rounded:
            painter.drawRoundedRect(area, 6, 6);
            break;
        case Fill::capsule:
            // A radius of half the height rounds the short ends into semicircles.
            painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
            break;
        case Fill::none:
            break;
        }
    }

    const QColor foreground =
        withAlpha(resolvedColor(m_look.foreground, *this), m_look.foregroundOpacity * pressedDim);
    const QRect inner = rect().marginsRemoved(m_look.padding);
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    // Content is centred as a group, except that an edge-bound trailing symbol sits at the right.
    int contentWidth = textWidth;
    if (!m_look.leadingSymbol.empty())
        contentWidth += m_look.leadingSymbolSize + m_look.spacing;
    if (!m_look.trailingSymbol.empty() && !m_look.trailingAtEdge)
        contentWidth += m_look.trailingSymbolSize + m_look.spacing;
    // With an edge-bound trailing symbol the content starts at the inner left edge instead of
    // being centred, and the trailing symbol was left out of the width used for centring.
    double x = m_look.trailingAtEdge ? inner.left() : inner.left() + (inner.width() - contentWidth) / 2.0;
    const double midY = inner.top() + inner.height() / 2.0;

    if (!m_look.leadingSymbol.empty()) {
        const double side = m_look.leadingSymbolSize;
        SymbolCatalog::paint(painter, QRectF(x, midY - side / 2, side, side), m_look.leadingSymbol,
                             foreground);
        x += side + m_look.spacing;
    }
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRectF(x, inner.top(), textWidth + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    x += textWidth + m_look.spacing;
    if (!m_look.trailingSymbol.empty()) {
        const double side = m_look.trailingSymbolSize;
        if (m_look.trailingAtEdge)
            x = inner.right() + 1 - side;
        SymbolCatalog::paint(painter, QRectF(x, midY - side / 2, side, side), m_look.trailingSymbol,
                             foreground);
    }
}

} // namespace quillpane
