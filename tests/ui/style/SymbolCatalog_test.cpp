/*
 * Tests drawing from the symbol catalog. A known name draws the same partly filled image every
 * time, and different names draw different images. An unknown or empty name draws nothing, and a
 * symbol in a wide rectangle is drawn in a centred square.
 */
#include "ui/style/SymbolCatalog.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// Counts pixels with any alpha at all, so even faint antialiased edges count as painted.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

TEST(SymbolCatalogTest, KnownSymbolsDrawTheSamePixelsEveryTime)
{
    for (const char *name : { "chart.bar.fill", "tray.fill" }) {
        EXPECT_TRUE(SymbolCatalog::contains(name)) << name;
        const QImage first = SymbolCatalog::image(name, 32, Qt::black);
        ASSERT_EQ(first.size(), QSize(32, 32)) << name;
        const int painted = paintedPixels(first);
        // More than a fifth of the 1024 pixels (over 204) must be painted, but not all of them, so
        // both a blank square and a filled square fail.
        EXPECT_GT(painted, 32 * 32 / 5) << name;
        EXPECT_LT(painted, 32 * 32) << name;
        EXPECT_EQ(first, SymbolCatalog::image(name, 32, Qt::black)) << name;
    }
    EXPECT_NE(SymbolCatalog::image("chart.bar.fill", 32, Qt::black),
              SymbolCatalog::image("tray.fill", 32, Qt::black));
}

TEST(SymbolCatalogTest, UnknownNameDrawsNothing)
{
    EXPECT_FALSE(SymbolCatalog::contains("star.fill"));
    EXPECT_TRUE(SymbolCatalog::image("star.fill", 32, Qt::black).isNull());
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_FALSE(SymbolCatalog::paint(painter, QRectF(0, 0, 16, 16), "", Qt::black));
    painter.end();
    EXPECT_EQ(paintedPixels(image), 0);
}

TEST(SymbolCatalogTest, DrawsCentredInANonSquareRectangle)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ASSERT_TRUE(SymbolCatalog::paint(painter, QRectF(0, 0, 40, 20), "chart.bar.fill", Qt::red));
    painter.end();
    for (int y = 0; y < 20; ++y) {
        // The rectangle is 40 by 20, so a centred square is 20 wide and spans x 10 to 29; columns
        // 0 to 9 and 30 to 39 must stay clear.
        for (int x : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39 })
            EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    }
}

} // namespace
} // namespace quillpane
