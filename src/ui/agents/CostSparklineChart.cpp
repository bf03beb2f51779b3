/*
 * Draws one rounded bar per value, in list order. bars() computes all the geometry as a static,
 * widget-free function, and paintEvent only fills it: the last bar in full green, the rest at 40%
 * alpha. The chart repaints only when setData receives different values.
 */
#include "ui/agents/CostSparklineChart.h"

#include "ui/style/CardColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillpane {

CostSparklineChart::CostSparklineChart(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at 32 px while the width expands, so the bars stretch sideways only.
    setFixedHeight(32);
}

void CostSparklineChart::setData(std::vector<double> data)
{
    // Identical data skips the repaint.
    if (data == m_data)
        return;
    m_data = std::move(data);
    update();
}

std::vector<double> CostSparklineChart::normalizedData(const std::vector<double> &data)
{
    if (data.empty())
        return {};
    const double largest = *std::max_element(data.begin(), data.end());
    std::vector<double> out;
    out.reserve(data.size());
    for (double value : data)
        out.push_back(largest > 0 && std::isfinite(largest) ? value / largest : 0.0);
    return out;
}

std::vector<QRectF> CostSparklineChart::bars(const std::vector<double> &data, double width, double height)
{
    const std::vector<double> normal = normalizedData(data);
    const double n = static_cast<double>(normal.size());
    if (normal.empty())
        return {};
    // The gaps are taken from the width first. For example, width 100 with 7 bars gives (100 − 4 ×
    // 6) / 7 ≈ 10.86 per bar; the result is clamped at 0 when the gaps alone exceed the width.
    const double barWidth = std::max(0.0, (width - spacing * (n - 1)) / n);
    std::vector<QRectF> out;
    out.reserve(normal.size());
    double x = 0;
    for (double value : normal) {
        // A negative or NaN cost draws as a day without cost.
        const double h = std::max(std::isfinite(value) ? value * height : 0.0, minimumBarHeight);
        out.emplace_back(x, height - h, barWidth, h);
        x += barWidth + spacing;
    }
    return out;
}

void CostSparklineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor green = resolvedColor(systemColor(SystemColor::green), *this);
    const std::vector<QRectF> rects = bars(m_data, width(), height());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        painter.setBrush(i + 1 == rects.size() ? green : withAlpha(green, 0.4));
        painter.drawRoundedRect(rects[i], 2, 2);
    }
}

} // namespace quillpane
