/*
 * Shows a card's plain text in a read-only, selectable QTextEdit that wraps anywhere and takes the
 * height of its wrapped lines, on a half-transparent rounded panel. WrappingTextView answers
 * heightForWidth by laying the text out on a separate document, caching the last width and height
 * and clearing that cache when the content changes. SimpleCardValueView sets the fixed-pitch font,
 * puts a bounded copy of the value into the text view, and paints the panel and the text colour
 * from the current colour scheme.
 */
#include "ui/items/SimpleCardValueView.h"
#include "ui/style/FixedPitchFont.h"

#include "ui/style/CardColors.h"
#include "ui/widgets/DisplayText.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {

constexpr double kRadius = 8;

} // namespace

// --- WrappingTextView

WrappingTextView::WrappingTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    // No scroll bars: the height-for-width sizing gives the text all the room it needs.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Focus only from a click into the text, so the list keeps the keyboard, and no caret:
    // the text is for reading and copying, not editing.
    setFocusPolicy(Qt::ClickFocus);
    setCursorWidth(0);
    document()->setDocumentMargin(0);
    // No background fills, so the panel painted by the parent shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets layouts ask heightForWidth for the height at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Any change to the document's laid-out size makes the layouts ask for sizes again.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    // New text voids the cached height; -1 matches no real width.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_measuredWidth = -1; });
}

int WrappingTextView::heightForWidth(int width) const
{
    if (width == m_measuredWidth)
        return m_measuredHeight;
    // Lay the text out at that width on a copy, so asking never disturbs what is shown.
    QTextDocument probe;
    probe.setDefaultFont(document()->defaultFont());
    probe.setDocumentMargin(0);
    QTextOption option = probe.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    probe.setDefaultTextOption(option);
    probe.setPlainText(toPlainText());
    // The width is held at 1 or more.
    probe.setTextWidth(std::max(1, width));
    m_measuredWidth = width;
    // Rounded up, so the last line is never cut off.
    m_measuredHeight = int(std::ceil(probe.size().height()));
    return m_measuredHeight;
}

QSize WrappingTextView::sizeHint() const
{
    // The preferred width is the text's unwrapped ideal width, and the height is the laid-out
    // height at that width.
    const int width = std::max(1, int(std::ceil(document()->idealWidth())));
    return { width, heightForWidth(width) };
}

QSize WrappingTextView::minimumSizeHint() const
{
    // One line of the default font high and as narrow as 1, so the text never forces the tile to
    // be wider.
    return { 1, QFontMetrics(document()->defaultFont()).height() };
}

void WrappingTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    verticalScrollBar()->setValue(0); // everything is in view; never leave it scrolled
}

void WrappingTextView::wheelEvent(QWheelEvent *event)
{
    event->ignore(); // the list around the tile scrolls, not the text
}

// --- SimpleCardValueView

SimpleCardValueView::SimpleCardValueView(QWidget *parent)
    : QWidget(parent)
    , m_text(new WrappingTextView(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    const QFont font = fixedPitchFont(13, QFont::Medium);
    m_text->setFont(font);
    m_text->document()->setDefaultFont(font);
    column->addWidget(m_text);
    applyColors();
}

SimpleCardValueView::SimpleCardValueView(const std::string &value, QWidget *parent)
    : SimpleCardValueView(parent)
{
    setValue(value);
}

void SimpleCardValueView::setValue(const std::string &value)
{
    // Skips an identical value unless the document is still empty.
    if (value == m_value && !m_text->document()->isEmpty())
        return;
    m_value = value;
    // Plain: the card's text never renders as markup. Only its beginning is laid out.
    m_text->setPlainText(DisplayText::bounded(value));
    m_text->updateGeometry();
}

void SimpleCardValueView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    const ColorScheme scheme = effectiveColorScheme(*this);
    // The frosted layer: the window's own tone, half see-through (no blur behind widgets here).
    const QColor material = adaptiveColor(scheme, QColor(40, 40, 42, 128), QColor(250, 250, 252, 128));
    const QColor primary = systemColor(SystemColor::primary).resolved(scheme);
    painter.fillPath(path, material);
    // The fill and border opacities are divided by the primary colour's alpha; with an alpha of
    // 0.85, for example, the fill factor becomes about 0.0235.
    painter.fillPath(path, withAlpha(primary, 0.02 / primary.alphaF()));
    QPainterPath border;
    // The border is inset half a point so the 1-wide stroke lies inside the shape.
    border.addRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    painter.setPen(QPen(withAlpha(primary, 0.06 / primary.alphaF()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}

void SimpleCardValueView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette or style change can switch between light and dark, so the text colour is resolved
    // again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void SimpleCardValueView::applyColors()
{
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Text, resolvedColor(systemColor(SystemColor::primary), *this));
    // A transparent base keeps the text edit from painting over the panel.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(palette);
}

} // namespace quillpane
