/*
 * A scroll bar whose proxy style supplies its geometry: the whole bar is groove, the handle is
 * sized to the visible share of the range, and the arrow controls get empty rectangles. handleRect
 * asks that same style for the slider rectangle, so paintEvent fills exactly the area the style
 * reports. Enter and leave events track hover, which brightens the handle.
 */
#include "ui/widgets/ThinScrollBar.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace quillpane {

namespace {

// Shortest handle in pixels, also reported as PM_ScrollBarSliderMin; a groove shorter than this
// gets a handle as long as the groove.
constexpr int kMinimumHandle = 28;

// The whole bar is the groove: no arrow buttons anywhere.
class ThinScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return ThinScrollBar::kThickness;
        if (metric == PM_ScrollBarSliderMin)
            return kMinimumHandle;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const bool vertical = bar->orientation == Qt::Vertical;
        const QRect groove = bar->rect;
        const int length = vertical ? groove.height() : groove.width();
        const int range = bar->maximum - bar->minimum;
        // With no range to scroll, the handle fills the whole groove.
        int handle = length;
        if (range > 0) {
            const qint64 page = std::max(1, bar->pageStep);
            // The handle's share of the length is page over range plus page: a 200 px groove with
            // range 0–300 and page 100 gives 200 × 100 / 400 = 50 px. The qint64 product keeps a
            // long groove times a large page from overflowing.
            handle = int(qint64(length) * page / (range + page));
            handle = std::clamp(handle, std::min(kMinimumHandle, length), length);
        }
        // The offset within the free length (length minus handle), reversed when upsideDown:
        // position 150 of 0–300 with 150 free pixels gives 75.
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  length - handle, bar->upsideDown);
        const auto span = [&](int from, int size) {
            return vertical ? QRect(groove.left(), groove.top() + from, groove.width(), size)
                            : QRect(groove.left() + from, groove.top(), size, groove.height());
        };
        switch (sub) {
        case SC_ScrollBarGroove:
            return groove;
        case SC_ScrollBarSlider:
            return span(start, handle);
        case SC_ScrollBarSubPage:
            return span(0, start);
        case SC_ScrollBarAddPage:
            return span(start + handle, length - start - handle);
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast:
            // Empty rectangles for the arrow and first/last controls, which this bar does not
            // have.
            return {};
        default:
            return QProxyStyle::subControlRect(control, option, sub, widget);
        }
    }
};

} // namespace

ThinScrollBar::ThinScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    // A child of the bar: it goes after the bar has let go of it.
    auto *style = new ThinScrollBarStyle;
    style->setParent(this);
    setStyle(style);
    // Cleared because the track is left unpainted, so the bar must not claim to cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QRect ThinScrollBar::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void ThinScrollBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(m_hovered || isSliderDown() ? 0.5f : 0.3f);
    // Inset 1.5 px all round: on an 8 px bar the handle is 5 px thick, rounded at radius 2.5 into
    // a pill.
    const QRectF handle = QRectF(handleRect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = std::min(handle.width(), handle.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(handle, radius, radius);
}

void ThinScrollBar::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QScrollBar::enterEvent(event);
}

void ThinScrollBar::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QScrollBar::leaveEvent(event);
}

} // namespace quillpane

#include "ThinScrollBar.moc"
