/*
 * A button drawn as one catalogue symbol, centred in a square of m_pixels, in a colour resolved
 * against the widget, at a settable opacity that drops to 60 % of itself while pressed. Its size
 * hint adds one pixel per side, and each tooltip change is copied as plain text into the
 * accessible name.
 */
#include "ui/widgets/PlainSymbolButton.h"

#include "ui/style/SymbolCatalog.h"

#include <QEvent>
#include <QPainter>
#include <QTextDocumentFragment>

namespace quillpane {

PlainSymbolButton::PlainSymbolButton(std::string symbol, int pixels, AdaptiveColor color, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_pixels(pixels)
    , m_color(std::move(color))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainSymbolButton::setSymbolOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void PlainSymbolButton::setSymbol(std::string symbol, AdaptiveColor color)
{
    if (symbol == m_symbol && color == m_color)
        return;
    m_symbol = std::move(symbol);
    m_color = color;
    update();
}

QSize PlainSymbolButton::sizeHint() const
{
    // One pixel of room on each side: 16 pixels ask for 18 by 18.
    return { m_pixels + 2, m_pixels + 2 };
}

bool PlainSymbolButton::event(QEvent *event)
{
    // The tooltip may be rich text; passing it through a text document strips the markup, so
    // "<b>Close</b>" gives the accessible name "Close".
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(QTextDocumentFragment::fromHtml(toolTip()).toPlainText());
    return QAbstractButton::event(event);
}

void PlainSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An opacity of 0.5 paints at 0.3 while the button is held down.
    painter.setOpacity(isDown() ? m_opacity * 0.6 : m_opacity);
    const double side = m_pixels;
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    SymbolCatalog::paint(painter, square, m_symbol, resolvedColor(m_color, *this));
}

} // namespace quillpane
