#include "ui/widgets/WrappingLabel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillpane {

WrappingLabel::WrappingLabel(int pixels, QFont::Weight weight, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // card texts never render as markup
    QFont f = font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    setFont(f);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WrappingLabel::setMinimumWidthCap(int cap)
{
    m_minimumWidthCap = std::max(0, cap);
    updateGeometry();
}

int WrappingLabel::naturalWidth() const
{
    // Fractional advances, as the layout that draws the text measures them: whole-pixel ones
    // can come out short and break the last letter of a word onto a line of its own.
    const QFontMetricsF metrics(font());
    qreal natural = 0;
    for (const QString &paragraph : text().split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(paragraph));
    return int(std::ceil(natural)) + 1;
}

QSize WrappingLabel::sizeHint() const
{
    const int natural = naturalWidth();
    return { natural, heightForWidth(natural) };
}

QSize WrappingLabel::minimumSizeHint() const
{
    const int width = text().isEmpty() ? 0 : std::min(naturalWidth(), m_minimumWidthCap);
    return { width, QFontMetrics(font()).height() };
}

int WrappingLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    return std::max(QFontMetrics(font()).height(), int(std::ceil(laidOut(layout, width))));
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout;
    laidOut(layout, contentsRect().width());
    layout.draw(&painter, contentsRect().topLeft());
}

qreal WrappingLabel::laidOut(QTextLayout &layout, int width) const
{
    QString all = text();
    all.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(all);
    layout.setFont(font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace quillpane
