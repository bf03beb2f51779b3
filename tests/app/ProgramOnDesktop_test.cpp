// The built program on a desktop of its own, as a user sees it: the tray icon in the tray
// host, the drop-down window's frame with and without a compositor, tooltips, and the card
// names in the tiles, in light and dark. Skipped where the X tools are not installed.

#include "support/Artefacts.h"
#include "support/PrivateDesktop.h"

#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>

namespace quillpane::test {
namespace {

const QStringList kTools = { "Xvfb", "trayer", "xcompmgr", "openbox", "xdotool", "xwininfo", "xprop", "import" };

// The drop-down's shadow margin under a compositor, its content width, and where its parts
// are inside the content: the tiles' names start at x 34 in the rows of their headers, the
// first tile's toolbar ends near the right edge of its header row.
constexpr int kShadowMargin = 12;
constexpr int kContentWidth = 450;
constexpr QPoint kFirstTileHeader { 300, 65 };
constexpr QPoint kFirstTileLastButton { 405, 65 };
constexpr int kNameLeft = 34;

int luminance(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The share of the pixels of `area` that differ clearly from `ground`.
double inkShare(const QImage &area, QRgb ground)
{
    int ink = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ink += !near(area.pixel(x, y), ground, 60);
    return area.isNull() ? 0 : double(ink) / (area.width() * area.height());
}

// Text is readable when its ground is one colour and some pixels stand well apart from it.
bool readable(const QImage &area)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y)];
    if (counts.empty())
        return false;
    const QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    for (const auto &[pixel, count] : counts)
        if (std::abs(luminance(pixel) - luminance(ground)) >= 90)
            return true;
    return false;
}

// The names of the tiles in the content of the main window: for each, whether its last glyph
// is a letter or digit (taller than the dots of an ellipsis, which a cut name ends in).
std::vector<bool> tileNamesEndInALetter(const QImage &content)
{
    const auto ink = [&](int x, int y) {
        // Against the tile's own ground just left of the name.
        return std::abs(luminance(content.pixel(x, y)) - luminance(content.pixel(kNameLeft - 8, y))) >= 100;
    };
    std::vector<bool> names;
    int y = 40;
    while (y < content.height() - 40) {
        bool startsName = false;
        for (int x = kNameLeft - 2; x <= kNameLeft + 3 && !startsName; ++x)
            startsName = ink(x, y);
        if (!startsName) {
            ++y;
            continue;
        }
        const int top = y;
        int bottom = y;
        while (bottom + 1 < content.height() && [&] {
            for (int x = kNameLeft - 2; x <= kNameLeft + 3; ++x)
                if (ink(x, bottom + 1))
                    return true;
            return false;
        }())
            ++bottom;
        // The row of the name: from its ascenders to its descenders.
        const int from = std::max(0, top - 4), to = std::min(content.height() - 1, bottom + 4);
        int last = -1;
        for (int x = kNameLeft; x < 260; ++x)
            for (int r = from; r <= to; ++r)
                if (ink(x, r))
                    last = x;
        int first = last;
        while (first - 1 >= kNameLeft && [&] {
            for (int r = from; r <= to; ++r)
                if (ink(first - 1, r))
                    return true;
            return false;
        }())
            --first;
        int high = to, low = from;
        for (int x = first; x <= last; ++x)
            for (int r = from; r <= to; ++r)
                if (ink(x, r)) {
                    high = std::min(high, r);
                    low = std::max(low, r);
                }
        names.push_back(last >= 0 && low - high + 1 > 4);
        y = to + 1;
    }
    return names;
}

struct DesktopCase
{
    const char *name;
    int hostHeight;
    bool windowManager;
    // shadows: before, as xcompmgr -c, which draws shadows of its own.
    enum Compositor { none, before, afterFirstShow, shadows } compositor;
    const char *appearance;
};

class ProgramOnDesktopTest : public ::testing::TestWithParam<DesktopCase>
{
protected:
    void SetUp() override
    {
        if (const std::string reason = PrivateDesktop::unavailable(kTools); !reason.empty())
            GTEST_SKIP() << reason;
    }

    QString artefactName(const char *what) const
    {
        return artefact(QStringLiteral("desktop_%1_%2.png").arg(QLatin1String(GetParam().name), QLatin1String(what)));
    }

    // Every way a user opens the drop-down: the icon, the command line, the global shortcut.
    enum class Way { click, command, shortcut };
    static const char *name(Way way)
    {
        return way == Way::click ? "click" : way == Way::command ? "command" : "shortcut";
    }

    // The drop-down shown under the icon, opened `way`.
    std::optional<XWindow> showDropDown(PrivateDesktop &desktop, const ProgramOnDesktop &program,
                                        const XWindow &icon, bool composited, Way way)
    {
        switch (way) {
        case Way::click:
            desktop.click(icon.geometry.center());
            break;
        case Way::command:
            EXPECT_EQ(program.launchAgain({ "--toggle-main-window" }), 0);
            break;
        case Way::shortcut: // the default main-window combination, Ctrl+Alt+Super+M
            desktop.chord({ "Control_L", "Alt_L", "Super_L", "m" });
            break;
        }
        const int width = kContentWidth + (composited ? 2 * kShadowMargin : 0);
        return desktop.waitForWindow([width](const XWindow &w) {
            return ProgramOnDesktop::shownWindow({ 400, 390 })(w) && w.geometry.width() == width;
        });
    }

    void hideDropDown(PrivateDesktop &desktop, const XWindow &window)
    {
        desktop.keys(window.id, { "Escape" });
        ASSERT_TRUE(desktop.waitForWindow([&](const XWindow &w) { return w.id == window.id && !w.viewable; }, 5s));
    }

    // The frame as the X server shows it: under a compositor the margin shows the desktop
    // (darkened by the shadow near the card), never black, and the card's corners are cut
    // round; without one the window is opaque to its edge.
    void checkFrame(PrivateDesktop &desktop, const XWindow &window, bool composited, const QString &stage)
    {
        SCOPED_TRACE(stage.toStdString());
        const QRect content =
            composited ? window.geometry.adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin)
                       : window.geometry;
        // Read once the card is drawn: its ground, just inside its left edge, is no longer the
        // desktop's; under a compositor, once it has also drawn the margin, which on a busy
        // machine can come a frame or more after the card.
        QImage shot;
        waitUntil([&] {
            shot = desktop.screenshot();
            const int middle = content.center().y();
            const QRgb outside = shot.pixel(window.geometry.left() - 3, middle);
            if (near(shot.pixel(content.left() + 6, middle), outside, 12))
                return false;
            return !composited || near(shot.pixel(window.geometry.left() + 1, middle), outside, 12);
        }, 10s);
        shot.copy(window.geometry.adjusted(-30, -30, 30, 30)).save(artefactName(QStringLiteral("frame_%1").arg(stage).toLatin1()));
        const int middle = window.geometry.center().y();
        if (composited) {
            for (int inset : { 1, kShadowMargin / 2 }) {
                const QRgb outside = shot.pixel(window.geometry.left() - 3, middle);
                const QRgb margin = shot.pixel(window.geometry.left() + inset, middle);
                EXPECT_TRUE(near(margin, outside, inset == 1 ? 12 : 40) && luminance(margin) >= luminance(outside) - 40)
                    << "the margin is " << QColor(margin).name().toStdString() << " at " << inset;
                const QRgb above = shot.pixel(window.geometry.center().x(), window.geometry.top() - 3);
                const QRgb top = shot.pixel(window.geometry.center().x(), window.geometry.top() + inset);
                EXPECT_TRUE(near(top, above, inset == 1 ? 12 : 40) && luminance(top) >= luminance(above) - 40)
                    << "the top margin is " << QColor(top).name().toStdString() << " at " << inset;
            }
            // The card's corner is cut round: its corner pixel is not the card's colour, and
            // the margin beside the corner is no darker than the shadow beside the card's edge.
            const QRgb card = shot.pixel(content.left() + 6, content.center().y());
            EXPECT_FALSE(near(shot.pixel(content.left() + 1, content.top() + 1), card, 8));
            EXPECT_GE(luminance(shot.pixel(content.left() - 2, content.top() - 2)) + 8,
                      luminance(shot.pixel(content.left() - 2, content.center().y())))
                << "a dark square round the card's corner";
            // Nor a dark outline along the corner's curve: nothing there is darker than both
            // the card and the shadow where it is deepest, just beside the card's edge.
            const int floor = std::min(luminance(card), luminance(shot.pixel(content.left() - 1, content.center().y())));
            int darkest = 255;
            for (int y = content.top(); y < content.top() + kShadowMargin; ++y)
                for (int x = content.left(); x < content.left() + kShadowMargin; ++x)
                    darkest = std::min(darkest, luminance(shot.pixel(x, y)));
            EXPECT_GE(darkest, floor - 10) << "a dark edge round the card's corner";
            // Every corner is cut round, and the shadow runs on round it: just inside the card's
            // corner square, outside the curve, the screen is the shadow over the desktop, not
            // the card's content (cut square) nor the bare desktop (a light notch in the shadow).
            const QRgb desktopColour = shot.pixel(window.geometry.left() - 3, middle);
            const struct
            {
                const char *name;
                QPoint corner; // the card's corner pixel
                int dx, dy; // towards the card's inside
            } corners[] = {
                { "top left", content.topLeft(), 1, 1 },
                { "top right", content.topRight(), -1, 1 },
                { "bottom left", content.bottomLeft(), 1, -1 },
                { "bottom right", content.bottomRight(), -1, -1 },
            };
            for (const auto &k : corners) {
                SCOPED_TRACE(k.name);
                const QRgb tip = shot.pixel(k.corner.x() + k.dx, k.corner.y() + k.dy);
                const QRgb inside = shot.pixel(k.corner.x() + 14 * k.dx, k.corner.y() + 14 * k.dy);
                EXPECT_FALSE(near(tip, inside, 8)) << "the corner is square: " << QColor(tip).name().toStdString();
                EXPECT_LE(luminance(tip) + 10, luminance(desktopColour))
                    << "no shadow round the corner: " << QColor(tip).name().toStdString() << " on a desktop of "
                    << QColor(desktopColour).name().toStdString();
            }
        } else {
            EXPECT_EQ(shot.pixel(window.geometry.left(), middle), shot.pixel(window.geometry.left() + 1, middle));
        }
    }

    // What the user sees in the window: the frame, the names of the tiles, a tooltip.
    void checkWindow(PrivateDesktop &desktop, const XWindow &window, bool composited, const char *stage)
    {
        SCOPED_TRACE(stage);
        const QRect content =
            composited ? window.geometry.adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin)
                       : window.geometry;
        // Drawn once both tiles have their names.
        QImage shot;
        std::vector<bool> names;
        waitUntil([&] {
            shot = desktop.screenshot();
            names = tileNamesEndInALetter(shot.copy(content));
            return names.size() >= 2;
        }, 10s);
        shot.copy(window.geometry.adjusted(-30, -30, 30, 30))
            .save(artefactName(QStringLiteral("window_%1").arg(stage).toLatin1()));
        ASSERT_GE(names.size(), 2u) << "the tiles' names were not found";
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_TRUE(names[i]) << "the name of tile " << i + 1 << " is cut";

        checkFrame(desktop, window, composited, QString::fromLatin1(stage));

        // A tooltip of the first tile's toolbar: drawn, and readable.
        desktop.moveTo(content.topLeft() + kFirstTileHeader);
        const QImage before = desktop.screenshot();
        // The toolbar slides in under the pointer first; the button then hears it move.
        std::optional<XWindow> tip;
        for (int attempt = 0; attempt < 4 && !tip; ++attempt) {
            desktop.moveTo(content.topLeft() + kFirstTileLastButton - QPoint(attempt + 1, 0));
            desktop.moveTo(content.topLeft() + kFirstTileLastButton);
            tip = desktop.waitForWindow([&](const XWindow &w) {
                return ProgramOnDesktop::isProgramWindow(w) && w.viewable && !ProgramOnDesktop::isTrayIcon(w) &&
                    w.geometry.height() >= 12 && w.geometry.height() <= 48 && w.geometry.width() < 300;
            }, 5s);
        }
        ASSERT_TRUE(tip) << "no tooltip appeared" << desktop.describe();
        QImage tipArea;
        waitUntil([&] {
            tipArea = desktop.screenshot().copy(tip->geometry.adjusted(2, 2, -2, -2));
            return readable(tipArea) && inkShare(tipArea, before.copy(tip->geometry.adjusted(2, 2, -2, -2)).pixel(0, 0)) > 0;
        }, 3s);
        desktop.screenshot()
            .copy(tip->geometry.united(QRect(content.topLeft() + kFirstTileLastButton, QSize(1, 1))).adjusted(-40, -30, 40, 20))
            .save(artefactName(QStringLiteral("tooltip_%1").arg(stage).toLatin1()));
        EXPECT_TRUE(readable(tipArea)) << "the tooltip is one colour";
        // Shown at all: its pixels are not what was under it.
        const QImage under = before.copy(tip->geometry.adjusted(2, 2, -2, -2));
        int differing = 0;
        for (int y = 0; y < under.height(); ++y)
            for (int x = 0; x < under.width(); ++x)
                differing += !near(under.pixel(x, y), tipArea.pixel(x, y), 16);
        EXPECT_GT(differing, under.width() * under.height() / 10) << "the tooltip does not show";
        desktop.moveTo(content.topLeft() + kFirstTileHeader);
    }
};

TEST_P(ProgramOnDesktopTest, TrayIconWindowTooltipsAndNames)
{
    const DesktopCase &c = GetParam();
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    if (c.windowManager) {
        ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
    }
    if (c.compositor == DesktopCase::before || c.compositor == DesktopCase::shadows) {
        ASSERT_TRUE(desktop.startCompositor(c.compositor == DesktopCase::shadows ? QStringList { "-c" }
                                                                                 : QStringList {}))
            << desktop.describe();
    }
    ASSERT_TRUE(desktop.startTrayHost(c.hostHeight)) << desktop.describe();
    ProgramOnDesktop program(desktop, QStringLiteral(R"({"appearanceMode": "%1"})").arg(c.appearance).toUtf8());
    ASSERT_TRUE(program.start());

    // The icon fills the host's height, square, and is drawn.
    const std::optional<XWindow> embedded = desktop.waitForWindow(&ProgramOnDesktop::isTrayIcon);
    ASSERT_TRUE(embedded) << "the tray host never showed the icon" << desktop.describe();
    // Where the host has settled it: the same place twice in a row (a window manager may still
    // be moving the host's panel).
    std::optional<XWindow> icon, previous;
    waitUntil([&] {
        previous = icon;
        icon = desktop.waitForWindow([&](const XWindow &w) {
            return ProgramOnDesktop::isTrayIcon(w) && w.geometry.width() == w.geometry.height() &&
                w.geometry.height() >= c.hostHeight - 4;
        }, 5s);
        return !icon || (previous && previous->geometry == icon->geometry);
    }, 10s);
    ASSERT_TRUE(icon) << "the icon is " << embedded->geometry.width() << "x" << embedded->geometry.height();
    QImage iconArea;
    const QRgb panel = desktop.screenshot().pixel(icon->geometry.left() - 2, icon->geometry.center().y());
    waitUntil([&] {
        iconArea = desktop.screenshot().copy(icon->geometry);
        return inkShare(iconArea, panel) > 0.1;
    }, 5s);
    desktop.screenshot()
        .copy(QRect(PrivateDesktop::kScreen.width() - 160, 0, 160, c.hostHeight + 8))
        .scaled(480, (c.hostHeight + 8) * 3)
        .save(artefactName("tray"));
    EXPECT_GT(inkShare(iconArea, panel), 0.1) << "the icon's slot is blank";

    // Opened every way, the first show by the command line where a compositor runs from the
    // start: that first show is the one that once came up with a black margin.
    const bool composited = c.compositor == DesktopCase::before || c.compositor == DesktopCase::shadows;
    const std::vector<Way> ways = composited ? std::vector<Way> { Way::command, Way::click, Way::shortcut }
                                             : std::vector<Way> { Way::click, Way::command, Way::shortcut };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        std::optional<XWindow> window = showDropDown(desktop, program, *icon, composited, ways[i]);
        ASSERT_TRUE(window) << "the drop-down did not show by " << name(ways[i])
                            << (composited ? " with its shadow margin" : "") << desktop.describe();
        if (i == 0)
            checkWindow(desktop, *window, composited, "first");
        else
            checkFrame(desktop, *window, composited, QString::fromLatin1(name(ways[i])));
        hideDropDown(desktop, *window);
    }

    if (c.compositor == DesktopCase::afterFirstShow) {
        // A compositor that starts while the program runs: the next shows are rounded.
        ASSERT_TRUE(desktop.startCompositor()) << desktop.describe();
        for (const Way way : { Way::shortcut, Way::click, Way::command }) {
            std::optional<XWindow> window = showDropDown(desktop, program, *icon, true, way);
            ASSERT_TRUE(window) << "the drop-down did not take its shadow margin by " << name(way);
            if (way == Way::shortcut)
                checkWindow(desktop, *window, true, "composited");
            else
                checkFrame(desktop, *window, true, QStringLiteral("composited_%1").arg(name(way)));
            hideDropDown(desktop, *window);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ProgramOnDesktopTest,
    ::testing::Values(DesktopCase { "trayer24_light", 24, false, DesktopCase::none, "Light" },
                      DesktopCase { "trayer32_openbox_dark", 32, true, DesktopCase::none, "Dark" },
                      DesktopCase { "xcompmgr_first_light", 24, false, DesktopCase::before, "Light" },
                      DesktopCase { "openbox_xcompmgr_first_dark", 26, true, DesktopCase::before, "Dark" },
                      DesktopCase { "xcompmgr_later_dark", 24, false, DesktopCase::afterFirstShow, "Dark" },
                      DesktopCase { "openbox_xcompmgr_later_light", 24, true, DesktopCase::afterFirstShow,
                                    "Light" },
                      DesktopCase { "xcompmgr_shadows_light", 24, false, DesktopCase::shadows, "Light" },
                      DesktopCase { "openbox_xcompmgr_shadows_dark", 24, true, DesktopCase::shadows, "Dark" }),
    [](const ::testing::TestParamInfo<DesktopCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quillpane::test
