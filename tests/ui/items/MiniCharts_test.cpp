/*
 * Tests the small bar and line charts in two layers: the pure layout functions, which turn values
 * into bar rectangles with opacities or into line points with an end dot inside a frame, and the
 * widgets, which are shown in one row, grabbed as images and checked pixel by pixel against the
 * resolved chart colour. Every layout case is worked against the same 100 by 40 frame, so expected
 * numbers are fractions of it.
 */
#include "ui/items/MiniCharts.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

#include "support/Artefacts.h"

#include <cmath>

using namespace quillpane;
using quillpane::test::artefact;

namespace {

const QSizeF kFrame(100, 40);

// Only the first colour's alpha is tested, so a faint or transparent pixel in the image never
// counts as the chart colour.
bool near(const QColor &a, const QColor &b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() > 100;
}

} // namespace

TEST(MiniBarChart, HeightsFollowTheLargestValueWithAThreePointFloor)
{
    struct Case
    {
        std::vector<double> values;
        std::vector<double> heights;
    };
    // Heights scale by the largest value: {1,2,3,4} gives 40·v/4 = 10, 20, 30, 40, while {0.1,100}
    // gives 0.04 for the first bar, which the floor lifts to 3.
    const Case cases[] = {
        { { 0, 0 }, { 3, 3 } }, // no positive maximum
        { { -5, 10 }, { 3, 40 } }, { { 7 }, { 40 } },           { { 1, 2, 3, 4 }, { 10, 20, 30, 40 } },
        { { -1, -2 }, { 3, 3 } },  { { 0.1, 100 }, { 3, 40 } }, // 0.04 points is raised to the floor
    };
    for (const Case &c : cases) {
        const auto bars = miniBarLayout(c.values, kFrame);
        ASSERT_EQ(bars.size(), c.heights.size());
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_DOUBLE_EQ(bars[i].rect.height(), c.heights[i]) << i;
            EXPECT_DOUBLE_EQ(bars[i].rect.bottom(), 40) << "bars stand on the bottom edge";
        }
    }
    EXPECT_TRUE(miniBarLayout({}, kFrame).empty());
}

TEST(MiniBarChart, BarsShareTheWidthAndFadeTowardsTheFirst)
{
    const auto four = miniBarLayout({ 1, 2, 3, 4 }, kFrame);
    // Three gaps of 3 take 9 points, leaving 91/4 = 22.75 per bar; bar 3 then starts at 3·25.75 =
    // 77.25 and ends exactly at 100.
    const double width = (100 - 3 * 3) / 4.0;
    // Opacity rises evenly from 0.5 for the first bar to 1 for the last, in steps of 0.5/(n−1) =
    // 0.125 for four bars.
    const double opacities[] = { 0.5, 0.625, 0.75, 1.0 };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(four[i].rect.width(), width);
        EXPECT_DOUBLE_EQ(four[i].rect.left(), double(i) * (width + 3));
        EXPECT_DOUBLE_EQ(four[i].opacity, opacities[i]);
    }
    EXPECT_DOUBLE_EQ(four.back().rect.right(), 100);
    EXPECT_DOUBLE_EQ(miniBarLayout({ 7 }, kFrame)[0].opacity, 1.0);
    EXPECT_DOUBLE_EQ(miniBarLayout({ 7 }, kFrame)[0].rect.width(), 100);
    // More bars than the frame has room for: zero-wide bars, never negative ones.
    for (const MiniBar &bar : miniBarLayout(std::vector<double>(50, 1), kFrame))
        EXPECT_GE(bar.rect.width(), 0);
}

TEST(MiniSparkline, PointsSpanTheFrameFromLowestToHighest)
{
    struct Case
    {
        std::vector<double> values;
        std::vector<QPointF> points;
        QPointF dot;
    };
    // X spreads evenly from 0 to 100 and y maps the lowest value to 40 and the highest to 0, so
    // {10,0,5} gives y 0, 40 and 20.
    const Case cases[] = {
        { { 5 }, {}, { 100, 40 } }, // only the dot, bottom right
        { { 1, 1, 1 }, { { 0, 40 }, { 50, 40 }, { 100, 40 } }, { 100, 40 } }, // flat along the bottom
        { { 0, 10 }, { { 0, 40 }, { 100, 0 } }, { 100, 0 } },
        { { 10, 0, 5 }, { { 0, 0 }, { 50, 40 }, { 100, 20 } }, { 100, 20 } },
    };
    for (const Case &c : cases) {
        const auto geometry = miniSparklineLayout(c.values, kFrame);
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->points, c.points);
        EXPECT_EQ(geometry->endDot, c.dot);
    }
    EXPECT_FALSE(miniSparklineLayout({}, kFrame));

    // A span wider than a double holds still gives points on the chart.
    const auto wide = miniSparklineLayout({ -1e308, 1e308, 0 }, kFrame);
    ASSERT_TRUE(wide);
    for (const QPointF &p : wide->points) {
        EXPECT_TRUE(std::isfinite(p.y()));
        EXPECT_GE(p.y(), 0);
        EXPECT_LE(p.y(), 40);
    }
}

TEST(MiniCharts, PaintTheirColourInsideTheFrameAndAnEmptyStateWithoutValues)
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    const AdaptiveColor red = systemColor(SystemColor::red);
    auto *bars = new MiniBarChart({ 0, 10 }, red);
    auto *line = new MiniSparkline({ 0, 10 }, red);
    auto *emptyBars = new MiniBarChart({}, red);
    auto *emptyLine = new MiniSparkline({}, red);
    for (QWidget *w : { static_cast<QWidget *>(bars), static_cast<QWidget *>(line),
                        static_cast<QWidget *>(emptyBars), static_cast<QWidget *>(emptyLine) })
        row->addWidget(w);
    host.show();
    QCoreApplication::processEvents();
    // The widget is 6 points wider and taller than its frame.
    EXPECT_EQ(bars->size(), QSize(106, 46)); // the 100 by 40 frame and room for the dot and caps

    const QColor paint = resolvedColor(red, host);
    const QImage barImage = bars->grab().toImage();
    // The bar widget's origin is reused for the sparkline image, which holds only while both
    // widgets place their frame alike.
    const QPointF origin = bars->chartRect().topLeft();
    // The second bar is full height, the first only three points.
    EXPECT_TRUE(near(barImage.pixelColor((origin + QPointF(75, 5)).toPoint()), paint));
    EXPECT_FALSE(near(barImage.pixelColor((origin + QPointF(25, 20)).toPoint()), paint));
    // The end dot at the top right corner is whole, not cut by the widget's edge.
    const QImage lineImage = line->grab().toImage();
    // The end dot for {0,10} sits at the frame's top right, so a point 2 beyond it still falls
    // inside the dot.
    EXPECT_TRUE(near(lineImage.pixelColor((origin + QPointF(100 + 2, 0)).toPoint()), paint));
    // This is the line's midpoint between (0,40) and (100,0); the wider tolerance allows for
    // antialiasing.
    EXPECT_TRUE(near(lineImage.pixelColor((origin + QPointF(50, 20)).toPoint()), paint, 60));

    // The empty state shows something (symbol and "No data") and none of the chart colour.
    const QImage emptyImage = emptyBars->grab().toImage();
    bool drawn = false;
    bool redSeen = false;
    for (int y = 0; y < emptyImage.height(); ++y)
        for (int x = 0; x < emptyImage.width(); ++x) {
            // The top left pixel is taken as background, so any differing pixel means something
            // was drawn.
            drawn = drawn || emptyImage.pixelColor(x, y) != emptyImage.pixelColor(0, 0);
            redSeen = redSeen || near(emptyImage.pixelColor(x, y), paint);
        }
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(redSeen);
    EXPECT_TRUE(host.grab().save(artefact("mini_charts.png")));
}
