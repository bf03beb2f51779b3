/*
 * Paints a fixed-height placeholder box: a rounded fill, a centred symbol and one elided line of
 * text. paintEvent draws all of it from the look given at construction, with the symbol-and-text
 * column centred vertically in the box.
 */
#include "ui/items/ItemEmptyState.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace quillpane {

ItemEmptyState::ItemEmptyState(const EmptyStateLook &look, std::string text, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_text(std::move(text))
{
    // The font is set first because columnHeight reads its metrics. With the default look and a
    // font 14 high, the height is 20 + 4 + 14 + 2 × 16 = 70.
    setFont(pixelFont(look.textPixels, QFont::Medium));
    const int height = look.height > 0 ? look.height : columnHeight() + 2 * look.verticalPadding;
    setFixedHeight(height);
    if (look.width > 0)
        setFixedWidth(look.width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ItemEmptyState::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    update();
}

int ItemEmptyState::columnHeight() const
{
    return m_look.symbolPixels + m_look.spacing + QFontMetrics(font()).height();
}

QSize ItemEmptyState::sizeHint() const
{
    return { m_look.width > 0 ? m_look.width : 120, height() };
}

void ItemEmptyState::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = resolvedColor(m_look.fillTone, *this);
    fill.setAlphaF(float(m_look.fillOpacity));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);

    // Half of the height the column leaves free goes above it, so the symbol and the line below it
    // sit centred as one block.
    const int top = (height() - columnHeight()) / 2;
    const double side = m_look.symbolPixels;
    SymbolCatalog::paint(painter, QRectF((width() - side) / 2.0, top, side, side), m_look.symbol,
                         withAlpha(resolvedColor(m_look.symbolTone, *this), m_look.symbolOpacity));
    painter.setPen(resolvedColor(m_look.textTone, *this));
    const QFontMetrics metrics(font());
    const QRect line(0, top + m_look.symbolPixels + m_look.spacing, width(), metrics.height());
    // Text wider than the box is cut with an ellipsis at the right, and always stays on one line.
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(QString::fromStdString(m_text), Qt::ElideRight, width()));
}

} // namespace quillpane
