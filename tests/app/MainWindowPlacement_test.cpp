/*
 * Checks, against a table of cases, where MainWindowPlacement::topLeft puts a window of a given
 * size beside an anchor rectangle inside a screen's available area.
 */
#include "app/MainWindowPlacement.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

TEST(MainWindowPlacementTest, CentredUnderOrAboveTheIconAndKeptOnScreen)
{
    const QSize window(450, 550);
    const QRect topPanel(0, 32, 1920, 1048); // a panel of 32 pixels at the top
    const QRect bottomPanel(0, 0, 1920, 1048); // the same panel at the bottom
    struct Case
    {
        const char *what;
        QRect anchor;
        QSize window;
        QRect available;
        QPoint expected;
    };
    // Worked from the first case: the icon's centre 990 + 10 = 1000, less half of 450, gives x
    // 775; its bottom edge 28 plus 8 gives y 36. Above a bottom tray the window ends 8 above the
    // icon: 1052 - 8 - 550 = 494. Clamping at the right edge gives 1920 - 450 = 1470. An empty
    // screen rect leaves 1000 - 215 - 10... that is, the cursor-free value -215 unclamped.
    const Case cases[] = {
        { "under the icon", QRect(990, 4, 20, 24), window, topPanel, QPoint(775, 36) },
        { "above a bottom tray", QRect(990, 1052, 20, 24), window, bottomPanel, QPoint(775, 494) },
        { "cursor anchor", QRect(500, 10, 1, 1), window, topPanel, QPoint(275, 32) },
        { "pushed left off the right edge", QRect(1890, 4, 20, 24), window, topPanel, QPoint(1470, 36) },
        { "pushed right off the left edge", QRect(0, 4, 20, 24), window, topPanel, QPoint(0, 36) },
        { "too tall: the top edge wins", QRect(990, 4, 20, 24), QSize(450, 2000), topPanel, QPoint(775, 32) },
        { "no screen: unclamped", QRect(0, 4, 20, 24), window, QRect(), QPoint(-215, 36) },
        { "second screen", QRect(2910, 4, 20, 24), window, QRect(1920, 0, 1280, 1024), QPoint(2695, 36) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindowPlacement::topLeft(c.anchor, c.window, c.available), c.expected) << c.what;
}

} // namespace
} // namespace quillpane
