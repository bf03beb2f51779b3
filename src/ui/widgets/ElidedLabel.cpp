#include "ui/widgets/ElidedLabel.h"

#include "ui/widgets/DisplayText.h"

#include <QPainter>
#include <QtMath>

namespace quillpane {

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // card texts never render as markup
}

namespace {

// One line is shown: more characters than fit any screen are never measured.
constexpr int kMaxShownCharacters = 1024;

QString shownLine(const QString &text)
{
    return DisplayText::bounded(text, kMaxShownCharacters, 1);
}

} // namespace

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up: glyph advances are fractional where the font is not hinted to whole pixels,
    // and a width rounded down cuts the last letter of a name that fits.
    const QFontMetricsF metrics(font());
    return { qCeil(metrics.horizontalAdvance(shownLine(text()))) + margins.left() + margins.right(),
             qCeil(metrics.height()) + margins.top() + margins.bottom() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(shownLine(text()), m_elideMode, width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace quillpane
