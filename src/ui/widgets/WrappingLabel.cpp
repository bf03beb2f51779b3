#include "ui/widgets/WrappingLabel.h"

#include "ui/widgets/DisplayText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillpane {

WrappingLabel::WrappingLabel(int pixels, QFont::Weight weight, QWidget *parent)
    : QLabel(parent)
    , m_maxLines(DisplayText::kMaxLines)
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

void WrappingLabel::setMaximumLines(int lines)
{
    m_maxLines = std::clamp(lines, 1, int(DisplayText::kMaxLines));
    m_cachedWidth = -1;
    updateGeometry();
    update();
}

QString WrappingLabel::shownText() const
{
    return DisplayText::bounded(text());
}

int WrappingLabel::naturalWidth() const
{
    // Fractional advances, as the layout that draws the text measures them: whole-pixel ones
    // can come out short and break the last letter of a word onto a line of its own.
    const QFontMetricsF metrics(font());
    qreal natural = 0;
    for (const QString &paragraph : shownText().split(QLatin1Char('\n')))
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
    // Texts share their data when unchanged: comparing them is cheap when it is.
    const QString current = text();
    if (width != m_cachedWidth || current.constData() != m_cachedText.constData() ||
        current.size() != m_cachedText.size() || font() != m_cachedFont) {
        QTextLayout layout;
        m_cachedHeight = std::max(QFontMetrics(font()).height(), int(std::ceil(laidOut(layout, width))));
        m_cachedWidth = width;
        m_cachedText = current;
        m_cachedFont = font();
    }
    return m_cachedHeight;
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
    // Only the beginning of a huge text is laid out, in at most m_maxLines lines.
    QString all = shownText();
    all.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setFont(font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const auto layOut = [&](const QString &shown) {
        layout.setText(shown);
        qreal y = 0;
        int count = 0;
        int end = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
            end = line.textStart() + line.textLength();
            if (++count == m_maxLines)
                break;
        }
        layout.endLayout();
        return std::pair { y, end };
    };
    const auto [height, end] = layOut(all);
    if (end >= all.size())
        return height;
    // More than m_maxLines wrapped lines: the last one shown ends in "…".
    int keep = std::max(0, end - 1);
    if (keep > 0 && all.at(keep - 1).isHighSurrogate())
        --keep;
    return layOut(all.left(keep) + DisplayText::kEllipsis).first;
}

} // namespace quillpane
