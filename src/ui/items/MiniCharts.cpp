/*
 * Draws the two mini charts. miniBarLayout and miniSparklineLayout turn values and a frame size
 * into rectangles or points in frame coordinates, with no widget involved. MiniChartBase keeps the
 * values, the colour and the frame size, and it fixes the widget at the frame plus
 * kMiniChartOverflow on each side. Each paintEvent translates the painter to chartRect's top-left,
 * paints that geometry, and falls back to paintEmpty when there is nothing to show.
 */
#include "ui/items/MiniCharts.h"

#include "ui/style/SymbolCatalog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillpane {

std::vector<MiniBar> miniBarLayout(const std::vector<double> &values, const QSizeF &size)
{
    std::vector<MiniBar> bars;
    if (values.empty())
        return bars;
    const auto n = values.size();
    const double height = size.height();
    // The bars share what the gaps leave: a width of 100 with 5 values gives (100 - 12) / 5 = 17.6
    // per bar, placed every 20.6.
    const double width = std::max(0.0, (size.width() - kMiniBarSpacing * double(n - 1)) / double(n));
    const double maximum = *std::max_element(values.begin(), values.end());
    bars.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Heights are relative to the largest value. When that value is zero or below, every bar
        // drops to the minimum, and negative values do too.
        double barHeight = maximum > 0 ? height * values[i] / maximum : 0;
        if (!(barHeight > kMiniBarMinimumHeight)) // also NaN
            barHeight = kMiniBarMinimumHeight;
        // The cap keeps bars inside the frame unless the frame itself is shorter than the minimum.
        barHeight = std::min(barHeight, std::max(height, kMiniBarMinimumHeight));
        const double x = double(i) * (width + kMiniBarSpacing);
        // The bars fade in towards the right, with the last at full strength: for 5 values the
        // opacities are 0.5, 0.6, 0.7, 0.8 and 1.0.
        const double opacity = i + 1 == n ? 1.0 : 0.5 + 0.5 * double(i) / double(n);
        bars.push_back({ QRectF(x, height - barHeight, width, barHeight), opacity });
    }
    return bars;
}

std::optional<MiniSparklineGeometry> miniSparklineLayout(const std::vector<double> &values,
                                                         const QSizeF &size)
{
    if (values.empty())
        return std::nullopt;
    const double w = size.width();
    const double h = size.height();
    MiniSparklineGeometry geometry;
    // A single value makes no line, only the end dot at the bottom-right corner.
    if (values.size() == 1) {
        geometry.endDot = QPointF(w, h);
        return geometry;
    }
    const auto [lowIt, highIt] = std::minmax_element(values.begin(), values.end());
    const double low = *lowIt;
    const double difference = *highIt - low;
    // Equal values would divide by zero; a span of 1 gives every share 0 and lays the line flat on
    // the bottom edge.
    const double span = difference > 0 ? difference : 1;
    const auto n = values.size();
    geometry.points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        double share = (values[i] - low) / span;
        if (!std::isfinite(share)) // a span too wide for a double keeps the point on the chart
            share = values[i] == low ? 0 : 1;
        // The points spread evenly from 0 to the full width: for 3 values and a width of 100 they
        // fall at x = 0, 50 and 100, and y is flipped so higher values sit nearer the top.
        geometry.points.emplace_back(double(i) * w / double(n - 1), h - share * h);
    }
    // The last point already lies at x = w, so the dot sits on the line's end.
    geometry.endDot = QPointF(w, geometry.points.back().y());
    return geometry;
}

// --- MiniChartBase

MiniChartBase::MiniChartBase(QWidget *parent)
    : QWidget(parent)
    , m_color(systemColor(SystemColor::blue))
{
    // With the default 100x40 frame the widget is 106x46.
    setFixedSize(sizeHint());
}

void MiniChartBase::setValues(std::vector<double> values)
{
    // An unchanged series skips the repaint.
    if (values == m_values)
        return;
    m_values = std::move(values);
    update();
}

void MiniChartBase::setColor(const AdaptiveColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void MiniChartBase::setFrameSize(const QSize &frame)
{
    m_frame = frame;
    // The widget's fixed size follows the new frame, so the layout around it sees the change.
    setFixedSize(sizeHint());
}

QRectF MiniChartBase::chartRect() const
{
    const double m = kMiniChartOverflow;
    // The overflow inset on every side: a 106x46 widget gives the 100x40 rectangle at (3, 3).
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

QSize MiniChartBase::sizeHint() const
{
    return m_frame + QSize(2 * kMiniChartOverflow, 2 * kMiniChartOverflow);
}

// The symbol, a gap of 4 and the text are centred horizontally as one group. The text box spans
// the widget's full height with AlignVCenter, which matches the chart's centre because the inset
// is the same on every side.
void MiniChartBase::paintEmpty(QPainter &painter, const char *symbol)
{
    const QColor tertiary = resolvedColor(systemColor(SystemColor::tertiary), *this);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    const QString text = QStringLiteral("No data");
    const QFontMetricsF metrics(font);
    const double symbolSide = 10;
    const double spacing = 4;
    const double total = symbolSide + spacing + metrics.horizontalAdvance(text);
    const QRectF frame = chartRect();
    const double left = frame.center().x() - total / 2;
    const double centreY = frame.center().y();
    SymbolCatalog::paint(painter, QRectF(left, centreY - symbolSide / 2, symbolSide, symbolSide), symbol,
                         tertiary);
    painter.setFont(font);
    painter.setPen(tertiary);
    painter.drawText(QRectF(left + symbolSide + spacing, 0, total, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

// --- MiniBarChart

MiniBarChart::MiniBarChart(QWidget *parent)
    : MiniChartBase(parent)
{
}

MiniBarChart::MiniBarChart(std::vector<double> values, const AdaptiveColor &color, QWidget *parent)
    : MiniChartBase(parent)
{
    setValues(std::move(values));
    setColor(color);
}

void MiniBarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_values.empty()) {
        paintEmpty(painter, "chart.bar.xaxis");
        return;
    }
    const QColor color = resolvedColor(m_color, *this);
    const QRectF frame = chartRect();
    painter.translate(frame.topLeft());
    painter.setPen(Qt::NoPen);
    for (const MiniBar &bar : miniBarLayout(m_values, frame.size())) {
        QLinearGradient gradient(bar.rect.topLeft(), bar.rect.bottomLeft());
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, withAlpha(color, 0.6));
        // The per-bar opacity applies to the whole gradient fill of that bar.
        painter.setOpacity(bar.opacity);
        painter.setBrush(gradient);
        // The radius is capped at half the bar's width and height, so thin or minimum-height bars
        // still round without overlapping corners.
        const double radius = std::min({ 3.0, bar.rect.width() / 2, bar.rect.height() / 2 });
        painter.drawRoundedRect(bar.rect, radius, radius);
    }
}

// --- MiniSparkline

MiniSparkline::MiniSparkline(QWidget *parent)
    : MiniChartBase(parent)
{
}

MiniSparkline::MiniSparkline(std::vector<double> values, const AdaptiveColor &color, QWidget *parent)
    : MiniChartBase(parent)
{
    setValues(std::move(values));
    setColor(color);
}

void MiniSparkline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = chartRect();
    const auto geometry = miniSparklineLayout(m_values, frame.size());
    if (!geometry) {
        paintEmpty(painter, "chart.xyaxis.line");
        return;
    }
    painter.translate(frame.topLeft());
    const QColor color = resolvedColor(m_color, *this);
    // The line is drawn only for two or more points, while the end dot below is drawn in every
    // case, including a single value.
    if (geometry->points.size() >= 2) {
        QPainterPath path(geometry->points.front());
        for (std::size_t i = 1; i < geometry->points.size(); ++i)
            path.lineTo(geometry->points[i]);
        QLinearGradient gradient(QPointF(0, 0), QPointF(frame.width(), 0));
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, withAlpha(color, 0.7));
        // Round caps and joins reach beyond the frame, which is what the widget's overflow margin
        // leaves room for.
        QPen pen(QBrush(gradient), kSparklineLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double r = kSparklineDotDiameter / 2;
    painter.drawEllipse(geometry->endDot, r, r);
}

} // namespace quillpane
