/*
 * A press clears the clipboard, writes m_value, switches to the copied state and asks the
 * Scheduler to switch back after feedback(). setCopied is the one place that state changes: it
 * repaints, and for the code-header style it also lays the button out again because its width
 * depends on that state. shownText, sizeHint and paintEvent each branch on the style, while enter
 * and leave events track hovering for the shades.
 */
#include "ui/widgets/CopyButton.h"

#include "platform/Clipboard.h"
#include "platform/Scheduler.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QPainter>
#include <QPointer>

namespace quillpane {

namespace {

constexpr int kSymbol = 10;
constexpr int kGap = 4;
const QMargins kPadding { 8, 4, 8, 4 };

} // namespace

CopyButton::CopyButton(Style style, Clipboard &clipboard, Scheduler &scheduler, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_clipboard(clipboard)
    , m_scheduler(scheduler)
{
    setFont(scaledFont(10, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A symbol-only button shows no text, so its tooltip and accessible name spell out the action.
    const QString name = style == Style::symbolOnly ? tr("Copy to clipboard") : tr("Copy");
    setToolTip(name);
    setAccessibleName(name);
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

CopyButton::~CopyButton() = default;

QString CopyButton::shownText() const
{
    switch (m_style) {
    case Style::addressRow: return m_copied ? tr("Copied") : QString();
    case Style::symbolOnly: return {};
    case Style::labelled: return m_copied ? tr("Copied") : tr("Copy");
    case Style::codeHeader: return m_copied ? tr("Copied") : QString();
    }
    return {};
}

std::chrono::milliseconds CopyButton::feedback() const
{
    // A code header keeps "Copied" for 2000 ms; every other style uses kFeedback, 1500 ms.
    return m_style == Style::codeHeader ? std::chrono::milliseconds(2000) : kFeedback;
}

QSize CopyButton::sizeHint() const
{
    // A symbol-only button is the 10-pixel symbol with 3 pixels on each side.
    if (m_style == Style::symbolOnly)
        return { kSymbol + 6, kSymbol + 6 };
    if (m_style == Style::codeHeader) {
        const QFontMetrics metrics(font());
        // The width follows the state: with "Copied" 40 pixels wide the button is 6 + 10 + 43 + 6
        // = 65 wide while copied and 22 otherwise, hence the updateGeometry in setCopied.
        const int text = m_copied ? 3 + metrics.horizontalAdvance(tr("Copied")) : 0;
        return { 6 + kSymbol + text + 6, 3 + std::max(kSymbol, metrics.height()) + 3 };
    }
    // Wide enough for either state, so the row does not jump when "Copied" shows.
    const QFontMetrics metrics(font());
    // Example: an address row with "Copied" 40 pixels wide is 8 + 10 + 4 + 40 + 8 = 70 wide in
    // both states.
    const int widest = std::max(metrics.horizontalAdvance(tr("Copied")),
                                m_style == Style::labelled ? metrics.horizontalAdvance(tr("Copy")) : 0);
    return { kPadding.left() + kSymbol + kGap + widest + kPadding.right(),
             kPadding.top() + std::max(kSymbol, metrics.height()) + kPadding.bottom() };
}

void CopyButton::copy()
{
    m_clipboard.clear();
    m_clipboard.setText(m_value);
    setCopied(true);
    // The reset can run after the button has been destroyed; the QPointer is null then and the
    // reset is skipped.
    QPointer<CopyButton> self(this);
    m_scheduler.schedule(feedback(), [self] {
        if (self)
            self->setCopied(false);
    });
}

void CopyButton::setCopied(bool copied)
{
    // A reset that finds nothing to change neither repaints nor relays out.
    if (m_copied == copied)
        return;
    m_copied = copied;
    if (m_style == Style::codeHeader)
        updateGeometry(); // "Copied" comes and goes beside the symbol
    update();
}

void CopyButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CopyButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CopyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green = resolvedColor(systemColor(SystemColor::green), *this);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    QColor tint;
    switch (m_style) {
    case Style::addressRow:
    case Style::symbolOnly: tint = m_copied ? green : resolvedColor(systemColor(SystemColor::secondary), *this); break;
    case Style::labelled: tint = m_copied ? green : palette().color(QPalette::Highlight); break;
    case Style::codeHeader:
        tint = m_copied ? green : m_hovering ? primary : resolvedColor(systemColor(SystemColor::secondary), *this);
        break;
    }
    // The opacity is set before any drawing, so every later shade, symbol and text of a held-down
    // button is dimmed.
    if (isDown())
        painter.setOpacity(0.7);

    if (m_style == Style::addressRow) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(primary, m_hovering || m_copied ? 0.08 : 0.04));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    } else if (m_style == Style::codeHeader) {
        if (m_hovering) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(primary, 0.08));
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        // The code header puts its symbol at the fixed 6-pixel inset counted in sizeHint, then
        // returns before the shared layout below.
        const QRectF mark(6, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
        SymbolCatalog::paint(painter, mark, m_copied ? "checkmark" : "doc.on.doc", tint);
        if (m_copied) {
            painter.setPen(tint);
            painter.drawText(QRect(6 + kSymbol + 3, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                             tr("Copied"));
        }
        return;
    } else if (m_style == Style::labelled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(tint, 0.1));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }

    const std::string symbol = m_copied ? "checkmark" : "doc.on.doc";
    const QString text = shownText();
    // Only a symbol-only button reaches this branch, because a labelled button always has text.
    // Its symbol fills the button inset by 3 pixels, which on the 16-pixel hint gives the 10-pixel
    // symbol.
    if (text.isEmpty() && m_style != Style::addressRow) {
        SymbolCatalog::paint(painter, QRectF(rect()).adjusted(3, 3, -3, -3), symbol, tint);
        return;
    }
    const QRect inner = rect().marginsRemoved(kPadding);
    const QRectF symbolRect(inner.left(), inner.center().y() - kSymbol / 2.0 + 0.5, kSymbol, kSymbol);
    // An address row has no text before a press, so its symbol is centred in the space inside the
    // padding.
    if (text.isEmpty()) {
        SymbolCatalog::paint(painter, symbolRect.translated((inner.width() - kSymbol) / 2.0, 0), symbol, tint);
        return;
    }
    SymbolCatalog::paint(painter, symbolRect, symbol, tint);
    painter.setPen(tint);
    painter.setFont(font());
    // The text starts after the symbol and the gap and stays on one line.
    painter.drawText(inner.adjusted(kSymbol + kGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text);
}

} // namespace quillpane
