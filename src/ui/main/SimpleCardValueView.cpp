/*
 * Shows a card's plain-text value as a wrapping, selectable, monospaced label over a rounded panel
 * that the widget paints itself. The constructor builds the label and colours it through
 * applyColors, and changeEvent runs applyColors again on palette or style changes so the text
 * follows the current scheme. setValue stores the string and pushes it into the label. paintEvent
 * draws three layers in order: a half-transparent window-toned fill, a faint primary tint, and a
 * one-pixel outline.
 */
#include "ui/main/SimpleCardValueView.h"

#include "ui/main/CardColors.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillpane {

namespace {

constexpr double kRadius = 8;

QColor withAlpha(QColor color, double alpha)
{
    // Scales the colour's existing alpha rather than replacing it; for example, alpha 0.5 with
    // factor 0.2 gives 0.1.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

SimpleCardValueView::SimpleCardValueView(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    // Plain text with word wrap, so long values break across lines instead of widening the card.
    m_label->setTextFormat(Qt::PlainText); // the card's text never renders as markup
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    column->addWidget(m_label);
    applyColors();
}

SimpleCardValueView::SimpleCardValueView(const std::string &value, QWidget *parent)
    : SimpleCardValueView(parent)
{
    setValue(value);
}

void SimpleCardValueView::setValue(const std::string &value)
{
    // An equal value is skipped only when the label already holds text; if the label is empty, the
    // set still runs.
    if (value == m_value && !m_label->text().isEmpty())
        return;
    m_value = value;
    m_label->setText(QString::fromStdString(value));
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
    // Dividing by the primary colour's own alpha cancels the multiplication in withAlpha, so the
    // tint ends at an absolute alpha of 0.02; for example, primary alpha 0.8 gives a factor of
    // 0.025 and 0.8 × 0.025 = 0.02.
    painter.fillPath(path, withAlpha(primary, 0.02 / primary.alphaF()));
    QPainterPath border;
    // The half-pixel inset centres the 1-pixel pen on whole pixels inside the widget, and the
    // radius shrinks by the same half pixel so the outline follows the fill's corners.
    border.addRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    painter.setPen(QPen(withAlpha(primary, 0.06 / primary.alphaF()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}

void SimpleCardValueView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only palette and style changes can alter the resolved primary colour, so other change events
    // leave the label alone.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void SimpleCardValueView::applyColors()
{
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, resolvedColor(systemColor(SystemColor::primary), *this));
    m_label->setPalette(palette);
}

} // namespace quillpane
