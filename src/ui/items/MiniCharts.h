#pragma once

// The two small charts of an array of numbers: bars and a line. Their geometry is worked out
// by pure functions of the values and the frame, and the widgets only paint it.

#include "ui/style/CardColors.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <vector>

namespace quillpane {

struct MiniBar
{
    QRectF rect;
    double opacity = 1.0;

    bool operator==(const MiniBar &) const = default;
};

inline constexpr double kMiniBarSpacing = 3;
inline constexpr double kMiniBarMinimumHeight = 3;

// One bar per value, bottom-aligned in `size`, sharing the width; every bar at least 3 tall.
std::vector<MiniBar> miniBarLayout(const std::vector<double> &values, const QSizeF &size);

struct MiniSparklineGeometry
{
    std::vector<QPointF> points; // the line; empty for a single value
    QPointF endDot;

    bool operator==(const MiniSparklineGeometry &) const = default;
};

inline constexpr double kSparklineLineWidth = 2;
inline constexpr double kSparklineDotDiameter = 6;
inline constexpr int kMiniChartOverflow = 3;

// The lowest value on the bottom edge, the highest on the top; none without values.
std::optional<MiniSparklineGeometry> miniSparklineLayout(const std::vector<double> &values,
                                                         const QSizeF &size);

// Shared by both charts: the empty state and the values.
class MiniChartBase : public QWidget
{
    Q_OBJECT
public:
    explicit MiniChartBase(QWidget *parent = nullptr);

    void setValues(std::vector<double> values);
    const std::vector<double> &values() const { return m_values; }
    void setColor(const AdaptiveColor &color);
    const AdaptiveColor &color() const { return m_color; }

    // The chart's own frame; the widget is larger by kMiniChartOverflow on every side so the
    // line's caps and the end dot are not cut at the frame's edges.
    void setFrameSize(const QSize &frame);
    QRectF chartRect() const;
    QSize sizeHint() const override;

protected:
    // The "No data" row with `symbol`, centred.
    void paintEmpty(QPainter &painter, const char *symbol);

    std::vector<double> m_values;
    AdaptiveColor m_color;
    QSize m_frame { 100, 40 };
};

class MiniBarChart : public MiniChartBase
{
    Q_OBJECT
public:
    explicit MiniBarChart(QWidget *parent = nullptr);
    MiniBarChart(std::vector<double> values, const AdaptiveColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class MiniSparkline : public MiniChartBase
{
    Q_OBJECT
public:
    explicit MiniSparkline(QWidget *parent = nullptr);
    MiniSparkline(std::vector<double> values, const AdaptiveColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillpane
