// The built program's main window on a private desktop at its default width: a push card of
// three columns shows a timer of hours, minutes and seconds whole in its grid cell, and the short
// titles of the map and avatar group beside it uncut. Read back from the screen.

#include "support/Artefacts.h"
#include "support/PrivateDesktop.h"
#include "support/PushCardDefaults.h"

#include <QColor>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillpane::test {
namespace {

// Where the tile's parts sit in the window: the card list keeps 20 on each side of the tile,
// the tile 14 on each side of its content, the grid 10 between its columns; an item view's
// title starts 12 inside its cell.
constexpr int kListMargin = 20;
constexpr int kTilePadding = 14;
constexpr int kGridSpacing = 10;
constexpr int kCellPadding = 12;

int luminance(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// The clock's blue, well inside a glyph.
bool clockInk(QRgb pixel)
{
    return qBlue(pixel) > 180 && qRed(pixel) < 90 && qGreen(pixel) < 170;
}

// A title's dark ink on the tile's light ground.
bool titleInk(QRgb pixel)
{
    return luminance(pixel) < 110;
}

struct Span
{
    int from = 0;
    int to = -1; // inclusive
    int width() const { return to - from + 1; }
};

// The runs of consecutive positions from `from` to `to` at which `inked` holds.
std::vector<Span> runs(int from, int to, const std::function<bool(int)> &inked)
{
    std::vector<Span> found;
    for (int at = from; at <= to; ++at) {
        if (!inked(at))
            continue;
        if (!found.empty() && found.back().to == at - 1)
            found.back().to = at;
        else
            found.push_back({ at, at });
    }
    return found;
}

// The runs of columns of `area` between `left` and `right` that hold ink in rows `top` to
// `bottom`: one per glyph of a text whose glyphs do not touch.
std::vector<Span> inkRuns(const QImage &area, int left, int right, int top, int bottom, bool (*ink)(QRgb))
{
    return runs(left, right, [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (ink(area.pixel(x, y)))
                return true;
        return false;
    });
}

// The rows of `area` that hold ink between `left` and `right`, grouped into bands of touching rows.
std::vector<Span> inkBands(const QImage &area, int left, int right, bool (*ink)(QRgb))
{
    return runs(0, area.height() - 1, [&](int y) { return !inkRuns(area, left, right, y, y, ink).empty(); });
}

struct GridCell
{
    int left = 0;
    int right = 0; // inclusive
};

// The three cells of the grid, from the tile's edges on the row `y` of the window's picture:
// the tile's ground is lighter than the window's.
std::optional<std::array<GridCell, 3>> gridCells(const QImage &window, int y)
{
    const QRgb list = window.pixel(kListMargin / 2, y);
    int left = -1, right = -1;
    for (int x = 0; x < window.width(); ++x)
        if (luminance(window.pixel(x, y)) > luminance(list) + 6) {
            if (left < 0)
                left = x;
            right = x;
        }
    if (left < 0)
        return std::nullopt;
    const int contentLeft = left + kTilePadding;
    const int content = right - left + 1 - 2 * kTilePadding;
    const double column = (content - 2.0 * kGridSpacing) / 3;
    std::array<GridCell, 3> cells;
    for (int i = 0; i < 3; ++i) {
        const int from = contentLeft + int(i * (column + kGridSpacing));
        cells[i] = { from, from + int(column) - 1 };
    }
    return cells;
}

// The title at the head of a cell: its glyphs, in the band of the first line of dark ink where
// the title starts.
std::vector<Span> titleGlyphs(const QImage &window, const GridCell &cell, Span &band)
{
    const int start = cell.left + kCellPadding;
    for (int y = 0; y < window.height(); ++y) {
        bool any = false;
        for (int x = start - 1; x <= start + 3 && !any; ++x)
            any = titleInk(window.pixel(x, y));
        if (!any)
            continue;
        // From the ascenders to the descenders of that line.
        band = { std::max(0, y - 5), std::min(window.height() - 1, y + 16) };
        std::vector<Span> glyphs;
        for (const Span &run : inkRuns(window, start - 1, cell.right, band.from, band.to, &titleInk)) {
            // A gap wider than between two letters ends the title (a badge may follow).
            if (!glyphs.empty() && run.from - glyphs.back().to > 6)
                break;
            glyphs.push_back(run);
        }
        return glyphs;
    }
    return {};
}

// How high the ink of one glyph stands: a letter is taller than the dots of an ellipsis.
int glyphHeight(const QImage &window, const Span &glyph, const Span &band)
{
    int high = band.to, low = band.from;
    for (int x = glyph.from; x <= glyph.to; ++x)
        for (int y = band.from; y <= band.to; ++y)
            if (titleInk(window.pixel(x, y))) {
                high = std::min(high, y);
                low = std::max(low, y);
            }
    return low - high + 1;
}

TEST(GridCellsOnADesktop, ATimerReadsWholeAndShortTitlesAreNotCut)
{
    if (const std::string reason =
            PrivateDesktop::unavailable({ "Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import" });
        !reason.empty())
        GTEST_SKIP() << reason;
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    ASSERT_TRUE(desktop.startWindowManager());

    QTemporaryDir drops;
    Json defaults = defaultsWithCard(pushCard("Grid", "grid"));
    defaults["appearanceMode"] = "Light";
    // Only this card: the script cards a first start adds draw blue figures of their own.
    defaults["defaultCardsV2Installed"] = true;
    defaults["localPushServerEnabled"] = true;
    defaults["localPushHttpPort"] = freePort();
    defaults["localPushWatchDirectory"] = drops.path().toStdString();
    ProgramOnDesktop program(desktop, QByteArray::fromStdString(json::dump(defaults)));
    ASSERT_TRUE(program.start());
    // Without a tray the window opens by itself, at its default width.
    const std::optional<XWindow> window = desktop.waitForWindow(ProgramOnDesktop::shownWindow({ 400, 390 }));
    ASSERT_TRUE(window) << desktop.describe();

    QSaveFile push(drops.path() + "/grid.json");
    ASSERT_TRUE(push.open(QIODevice::WriteOnly));
    push.write(R"({"columns": 3, "items": [
        {"type": "timer", "title": "timer", "value": {"target": 5025, "mode": "duration", "format": "hh:mm:ss"}},
        {"type": "map", "title": "map", "value": {"markers": [{"lat": 51.5, "lng": -0.12, "label": "London"}]}},
        {"type": "avatarGroup", "title": "avatarGroup",
         "value": {"users": [{"name": "Ada", "status": "active"}, {"name": "Linus", "status": "away"}]}}]})");
    ASSERT_TRUE(push.commit());

    // Read once the clock is drawn, a band of its blue glyphs, and the picture holds still.
    QImage shot, previous;
    Span clockBand;
    std::optional<std::array<GridCell, 3>> cells;
    waitUntil(
        [&] {
            previous = shot;
            shot = desktop.screenshot().copy(window->geometry);
            std::vector<Span> bands = inkBands(shot, 0, shot.width() / 2, &clockInk);
            if (bands.empty())
                return false;
            clockBand = *std::max_element(bands.begin(), bands.end(),
                                          [](const Span &a, const Span &b) { return a.width() < b.width(); });
            cells = gridCells(shot, clockBand.from);
            return cells &&
                inkRuns(shot, 0, shot.width() / 2, clockBand.from, clockBand.to, &clockInk).size() > 1 &&
                shot == previous;
        },
        20s);
    shot.save(artefact("desktop_grid_cells_three_columns.png"));
    ASSERT_TRUE(cells) << "no clock drawn in the window";

    // "01:23:45": eight glyphs, the whole text inside the timer's cell and centred in it.
    const GridCell timer = (*cells)[0];
    const std::vector<Span> clock =
        inkRuns(shot, timer.left, timer.right, clockBand.from, clockBand.to, &clockInk);
    EXPECT_EQ(clock.size(), 8u) << "the clock shows " << clock.size() << " glyphs";
    if (!clock.empty()) {
        const int leftGap = clock.front().from - timer.left;
        const int rightGap = timer.right - clock.back().to;
        EXPECT_GE(leftGap, kCellPadding / 2) << "the clock runs into the cell's left edge";
        EXPECT_GE(rightGap, kCellPadding / 2) << "the clock runs into the cell's right edge";
        EXPECT_LE(std::abs(leftGap - rightGap), 6)
            << "the clock is not centred: " << leftGap << " and " << rightGap;
    }

    // The titles of the map and the avatar group: whole words that end in a letter, not an
    // ellipsis.
    for (const auto &[name, cell] :
         { std::pair { "map", (*cells)[1] }, std::pair { "avatarGroup", (*cells)[2] } }) {
        SCOPED_TRACE(name);
        Span band;
        const std::vector<Span> glyphs = titleGlyphs(shot, cell, band);
        ASSERT_FALSE(glyphs.empty()) << "no title found";
        EXPECT_GT(glyphHeight(shot, glyphs.back(), band), 4) << "the title ends in an ellipsis";
        // Each letter of the word its own glyph, give or take letters that touch.
        EXPECT_GE(glyphs.size() + 2, std::string(name).size())
            << "the title shows " << glyphs.size() << " glyphs";
    }
}

} // namespace
} // namespace quillpane::test
