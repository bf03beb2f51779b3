/*
 * A checkable button painted by hand as a tile with a symbol, a title and at most two lines of
 * description. It has two layouts: stacked, with the icon above centred text, or sideways, with a
 * round icon to the left of the text. sizeHint and paintEvent use the same padding, icon, gap and
 * font values, so a change to one must be matched in the other. Hover only sets a flag and
 * repaints. Checked state and focus come from QAbstractButton and are read at paint time.
 */
#include "ui/config/CardTypeTile.h"

#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QPainter>
#include <QTextLayout>

namespace quillpane {

namespace {

// Shared by sizeHint and paintEvent; the stacked layout uses kPadding on every side.
constexpr int kPadding = 12;
constexpr int kStackedIcon = 52;
constexpr int kSidewaysIcon = 32;
constexpr int kGap = 8;
// Three sideways tiles share a row of the sheet: they keep their margins narrow.
constexpr int kSidewaysPadding = 8;

// Rebuilt on each call; sizeHint measures the same fonts that paintEvent draws with.
QFont titleFont()
{
    return scaledFont(13, QFont::DemiBold);
}

QFont descriptionFont()
{
    return scaledFont(11, QFont::Normal);
}

} // namespace

CardTypeTile::CardTypeTile(Layout layout, std::string symbol, const QString &title, const QString &description,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_layout(layout)
    , m_symbol(std::move(symbol))
    , m_description(description)
{
    // The title lives in the button's text, so text() serves both sizing and painting; the
    // description is also the accessible description.
    setText(title);
    setToolTip(QString());
    setAccessibleDescription(description);
    setCheckable(true);
    // Checking one tile unchecks any other auto-exclusive button with the same parent, and
    // clicking a checked tile leaves it checked.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    // Focus comes from the keyboard only, so a mouse click never shows the focus ring.
    setFocusPolicy(Qt::TabFocus);
    // The width stretches with the row; the height stays at sizeHint's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CardTypeTile::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics description(descriptionFont());
    if (m_layout == Layout::stacked)
        return { 160, kPadding + kStackedIcon + kGap + title.height() + 4 + 2 * description.height() + kPadding };
    // The description may take a second line where the row is narrow.
    return { kSidewaysPadding + kSidewaysIcon + kGap + title.horizontalAdvance(text()) + kSidewaysPadding,
             kPadding + std::max(kSidewaysIcon, title.height() + 2 + 2 * description.height()) + kPadding };
}

void CardTypeTile::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CardTypeTile::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CardTypeTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    const QColor secondary = resolvedColor(systemColor(SystemColor::secondary), *this);
    const QColor tertiary = resolvedColor(systemColor(SystemColor::tertiary), *this);

    const qreal lineWidth = selected ? 2 : 1;
    // The frame is inset by half the pen width so the whole stroke stays inside the widget: 1
    // pixel when selected, half a pixel otherwise.
    const QRectF frame = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(selected ? accent : withAlpha(primary, 0.1), lineWidth));
    painter.setBrush(m_hovering ? withAlpha(primary, 0.03) : QColor(Qt::transparent));
    painter.drawRoundedRect(frame, 10, 10);

    const QColor iconFill = selected ? withAlpha(accent, 0.15) : withAlpha(primary, 0.05);
    const QColor symbolColor = selected ? accent : secondary;
    const QColor titleColor = selected ? primary : secondary;
    painter.setPen(Qt::NoPen);
    painter.setBrush(iconFill);

    QRectF titleRect;
    QRectF descriptionRect;
    Qt::Alignment alignment;
    if (m_layout == Layout::stacked) {
        const QRectF icon((width() - kStackedIcon) / 2.0, kPadding, kStackedIcon, kStackedIcon);
        painter.drawRoundedRect(icon, 12, 12);
        // The symbol is inset 14 pixels on each side, leaving 24 of the 52-pixel icon.
        SymbolCatalog::paint(painter, icon.adjusted(14, 14, -14, -14), m_symbol, symbolColor);
        const int titleHeight = QFontMetrics(titleFont()).height();
        titleRect = QRectF(kPadding, icon.bottom() + kGap, width() - 2 * kPadding, titleHeight);
        descriptionRect = QRectF(kPadding, titleRect.bottom() + 4, width() - 2 * kPadding,
                                 height() - titleRect.bottom() - 4 - kPadding);
        alignment = Qt::AlignHCenter | Qt::AlignTop;
    } else {
        const QRectF icon(kSidewaysPadding, (height() - kSidewaysIcon) / 2.0, kSidewaysIcon, kSidewaysIcon);
        painter.drawEllipse(icon);
        // An 8-pixel inset leaves a 16-pixel symbol in the 32-pixel circle.
        SymbolCatalog::paint(painter, icon.adjusted(8, 8, -8, -8), m_symbol, symbolColor);
        const int titleHeight = QFontMetrics(titleFont()).height();
        const int descriptionHeight = 2 * QFontMetrics(descriptionFont()).height();
        // The title, the 2-pixel gap and two description lines are centred as one block, matching
        // the total sizeHint reserves.
        const qreal top = (height() - titleHeight - 2 - descriptionHeight) / 2.0;
        const qreal left = icon.right() + kGap;
        titleRect = QRectF(left, top, width() - left - kSidewaysPadding, titleHeight);
        descriptionRect = QRectF(left, titleRect.bottom() + 2, titleRect.width(), descriptionHeight);
        alignment = Qt::AlignLeft | Qt::AlignTop;
    }
    painter.setFont(titleFont());
    painter.setPen(titleColor);
    painter.drawText(titleRect, alignment | Qt::TextSingleLine,
                     QFontMetrics(titleFont()).elidedText(text(), Qt::ElideRight, int(titleRect.width())));
    painter.setFont(descriptionFont());
    painter.setPen(tertiary);
    // At most two lines of description.
    const int lines = 2;
    const QFontMetrics metrics(descriptionFont());
    QRectF clipped = descriptionRect;
    // The rect is capped at two line heights, so wrapped text past the second line is clipped.
    clipped.setHeight(std::min<qreal>(descriptionRect.height(), lines * metrics.height()));
    painter.drawText(clipped, alignment | Qt::TextWordWrap, m_description);
    // The dotted ring sits 2 pixels inside the frame, so it never covers the border.
    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(accent, 0.5), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(2, 2, -2, -2), 8, 8);
    }
}

} // namespace quillpane
