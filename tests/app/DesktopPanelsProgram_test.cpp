// The built program on a private X desktop, with and without a window manager: a desktop-pinned
// card's panel comes back to its place after a restart, the floating-panels request closes and
// restores the same set, and the notch setting shows the notch strip at the top centre. A new
// panel opens clear of the tray icon; without a compositor the notch's and the panels' rounded
// corners show what lies under them.

#include "support/Artefacts.h"
#include "support/PrivateDesktop.h"
#include "support/PushCardDefaults.h"

#include "ui/surfaces/PanelState.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::test;

namespace {

const QStringList kTools { "Xvfb", "xdotool", "xwininfo", "xprop", "openbox" };

class DesktopPanelsProgram : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (const std::string reason = PrivateDesktop::unavailable(kTools); !reason.empty())
            GTEST_SKIP() << reason;
    }
};

} // namespace

TEST_P(DesktopPanelsProgram, PanelReturnsToItsPlaceTheShortcutTogglesTheSameSetAndTheNotchShows)
{
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    if (GetParam()) {
        ASSERT_TRUE(desktop.startWindowManager());
    }
    const CardConfig card = pushCard("Nightly builds", "builds");
    // Left edge 200 and top 600 pt above the primary screen's bottom (800 high): X's (200, 200).
    Json defaults = defaultsWithCard(card);
    defaults[kPanelStatesKey] =
        panelStatesJson({ PanelState { card.id, 200, 600, "small", {}, {}, "col2" } });
    defaults["notchPanelEnabled"] = true;
    ProgramOnDesktop program(desktop, QByteArray::fromStdString(json::dump(defaults)));
    ASSERT_TRUE(program.start());

    const auto panel = [](const XWindow &w) {
        return w.name == "Nightly builds" && w.viewable;
    };
    const auto shownAt = [&](QPoint place) {
        return desktop
            .waitForWindow([&](const XWindow &w) { return panel(w) && w.geometry.topLeft() == place; })
            .has_value();
    };
    EXPECT_TRUE(shownAt(QPoint(200, 200))) << desktop.describe();
    // The notch setting reaches the notch through the settings: its strip tops the screen's middle.
    EXPECT_TRUE(desktop
                    .waitForWindow([](const XWindow &w) {
                        return w.name == "Quillpane notch" && w.viewable &&
                            w.geometry == QRect((PrivateDesktop::kScreen.width() - 236) / 2, 0, 236, 32);
                    })
                    .has_value())
        << desktop.describe();

    EXPECT_EQ(program.launchAgain({ "--toggle-floating-panels" }), 0);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto windows = desktop.windows();
            return std::none_of(windows.begin(), windows.end(), panel);
        },
        std::chrono::seconds(15)));
    EXPECT_EQ(program.launchAgain({ "--toggle-floating-panels" }), 0);
    EXPECT_TRUE(shownAt(QPoint(200, 200))) << desktop.describe();

    program.stop();
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(shownAt(QPoint(200, 200))) << desktop.describe();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DesktopPanelsProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("openbox") : std::string("none");
                         });

namespace {

bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string colourName(QRgb pixel)
{
    return QColor(pixel).name().toStdString();
}

} // namespace

// A tray host at the top right that keeps no band of its own (trayer without a strut): the
// first panel pinned from the main window opens below the tray icon, not over it.
TEST(DesktopPanelsOnADesktop, ANewPanelOpensClearOfTheTrayIcon)
{
    if (const std::string reason = PrivateDesktop::unavailable({ "Xvfb", "xdotool", "xwininfo", "xprop", "openbox",
                                                                 "trayer", "import" });
        !reason.empty())
        GTEST_SKIP() << reason;
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    ASSERT_TRUE(desktop.startWindowManager());
    ASSERT_TRUE(desktop.startTrayHost(24)) << desktop.describe();
    const CardConfig card = pushCard("Nightly builds", "builds");
    Json defaults = defaultsWithCard(card);
    ProgramOnDesktop program(desktop, QByteArray::fromStdString(json::dump(defaults)));
    ASSERT_TRUE(program.start());

    // The icon where the host has settled it: the same place twice in a row.
    std::optional<XWindow> icon, previous;
    waitUntil([&] {
        previous = icon;
        icon = desktop.waitForWindow([](const XWindow &w) {
            return ProgramOnDesktop::isTrayIcon(w) && w.geometry.width() == w.geometry.height();
        }, 5s);
        return !icon || (previous && previous->geometry == icon->geometry);
    }, 15s);
    ASSERT_TRUE(icon) << "the tray host never showed the icon" << desktop.describe();

    // The card's menu in the drop-down: Edit..., then Pin to Desktop.
    desktop.click(icon->geometry.center());
    const std::optional<XWindow> dropDown = desktop.waitForWindow(ProgramOnDesktop::shownWindow({ 440, 390 }), 10s);
    ASSERT_TRUE(dropDown) << desktop.describe();
    const auto isMenu = [&](const XWindow &w) {
        return ProgramOnDesktop::isProgramWindow(w) && w.viewable && w.id != dropDown->id && w.geometry.height() > 40 &&
            w.geometry.width() < 400;
    };
    std::optional<XWindow> menu;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        desktop.click(dropDown->geometry.topLeft() + QPoint(300, 65), 3);
        menu = desktop.waitForWindow(isMenu, 3s);
    }
    ASSERT_TRUE(menu) << "no card menu" << desktop.describe();
    desktop.run("xdotool", { "key", "Down", "Down", "Return" });

    const auto isPanel = [](const XWindow &w) { return w.name == "Nightly builds" && w.viewable; };
    std::optional<XWindow> panel, before;
    waitUntil([&] {
        before = panel;
        panel = desktop.waitForWindow(isPanel, 5s);
        return !panel || (before && before->geometry == panel->geometry);
    }, 20s);
    ASSERT_TRUE(panel) << "no panel opened" << desktop.describe();
    desktop.screenshot()
        .copy(QRect(PrivateDesktop::kScreen.width() - 420, 0, 420, 280))
        .save(artefact("desktop_new_panel_beside_tray.png"));
    EXPECT_FALSE(panel->geometry.intersects(icon->geometry))
        << "the panel at " << panel->geometry.x() << "," << panel->geometry.y() << " " << panel->geometry.width()
        << "x" << panel->geometry.height() << " covers the icon at " << icon->geometry.x() << ","
        << icon->geometry.y();
    // Still on the right side, under the icon.
    EXPECT_EQ(panel->geometry.right(), PrivateDesktop::kScreen.width() - 16 - 1);
    EXPECT_GT(panel->geometry.top(), icon->geometry.bottom());
}

// No compositor: the notch strip and its open panel are drawn in their own shape, so under their
// rounded bottom corners the desktop shows (a coloured root window) rather than black.
TEST(DesktopPanelsOnADesktop, WithoutACompositorTheNotchCornersShowWhatLiesUnder)
{
    if (const std::string reason = PrivateDesktop::unavailable({ "Xvfb", "xdotool", "xwininfo", "xprop", "xsetroot",
                                                                 "import" });
        !reason.empty())
        GTEST_SKIP() << reason;
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    const QRgb ground = qRgb(0x2e, 0x8b, 0x57);
    desktop.run("xsetroot", { "-solid", QColor(ground).name() });
    ProgramOnDesktop program(desktop, R"({"notchPanelEnabled": true})");
    ASSERT_TRUE(program.start());

    const auto check = [&](const char *what, const XWindow &window, const char *file) {
        SCOPED_TRACE(what);
        const QRect g = window.geometry;
        QImage shot;
        // Drawn once its middle is the notch's black.
        waitUntil([&] {
            shot = desktop.screenshot();
            return near(shot.pixel(g.center().x(), g.top() + 4), qRgb(0, 0, 0));
        }, 10s);
        shot.copy(g.adjusted(-20, 0, 20, 20)).scaled(g.width() * 2 + 80, g.height() * 2 + 40).save(artefact(file));
        EXPECT_TRUE(near(shot.pixel(g.center().x(), g.top() + 4), qRgb(0, 0, 0)))
            << "the notch is " << colourName(shot.pixel(g.center().x(), g.top() + 4));
        for (const QPoint corner : { g.bottomLeft(), g.bottomRight(), g.bottomLeft() + QPoint(2, -2),
                                     g.bottomRight() + QPoint(-2, -2) })
            EXPECT_TRUE(near(shot.pixel(corner), ground))
                << "at " << corner.x() << "," << corner.y() << " the screen is " << colourName(shot.pixel(corner))
                << ", not the desktop's " << colourName(ground);
    };

    const std::optional<XWindow> strip = desktop.waitForWindow(
        [](const XWindow &w) { return w.name == "Quillpane notch" && w.viewable; }, 20s);
    ASSERT_TRUE(strip) << desktop.describe();
    check("strip", *strip, "desktop_notch_strip_no_compositor.png");

    // The pointer at the notch opens the panel.
    desktop.moveTo(QPoint(PrivateDesktop::kScreen.width() / 2, 2));
    const std::optional<XWindow> panel = desktop.waitForWindow(
        [](const XWindow &w) { return w.name == "Quillpane notch panel" && w.viewable; }, 10s);
    ASSERT_TRUE(panel) << desktop.describe();
    check("panel", *panel, "desktop_notch_panel_no_compositor.png");
}

// No compositor: a desktop panel takes its rounded shape too, so under its corners a light
// desktop shows rather than black, while its inside is the panel's own light ground.
TEST(DesktopPanelsOnADesktop, WithoutACompositorThePanelCornersShowWhatLiesUnder)
{
    if (const std::string reason = PrivateDesktop::unavailable({ "Xvfb", "xdotool", "xwininfo", "xprop", "openbox",
                                                                 "xsetroot", "import" });
        !reason.empty())
        GTEST_SKIP() << reason;
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    ASSERT_TRUE(desktop.startWindowManager());
    const QRgb ground = qRgb(0xf0, 0xe0, 0xa0);
    desktop.run("xsetroot", { "-solid", QColor(ground).name() });
    const CardConfig card = pushCard("Nightly builds", "builds");
    Json defaults = defaultsWithCard(card);
    defaults[kPanelStatesKey] = panelStatesJson({ PanelState { card.id, 200, 600, "medium", {}, {}, "grid" } });
    defaults["appearanceMode"] = "Light";
    ProgramOnDesktop program(desktop, QByteArray::fromStdString(json::dump(defaults)));
    ASSERT_TRUE(program.start());

    const std::optional<XWindow> panel =
        desktop.waitForWindow([](const XWindow &w) { return w.name == "Nightly builds" && w.viewable; }, 20s);
    ASSERT_TRUE(panel) << desktop.describe();
    const QRect g = panel->geometry;
    // Drawn once its inside, beside the left edge, is no longer the desktop.
    const QPoint inside(g.left() + 4, g.center().y());
    QImage shot;
    waitUntil([&] {
        shot = desktop.screenshot();
        return !near(shot.pixel(inside), ground);
    }, 10s);
    shot.copy(g.adjusted(-20, -20, 20, 20)).save(artefact("desktop_panel_no_compositor.png"));
    for (const QPoint point : { inside, QPoint(g.center().x(), g.top() + 2), QPoint(g.center().x(), g.bottom() - 2) }) {
        const QRgb pixel = shot.pixel(point);
        EXPECT_FALSE(near(pixel, ground)) << "at " << point.x() << "," << point.y() << " the panel is missing";
        EXPECT_GT(qGray(pixel), 200) << "at " << point.x() << "," << point.y() << " the panel is "
                                      << colourName(pixel);
    }
    const struct
    {
        const char *name;
        QPoint corner;
        QPoint inwards;
    } corners[] = {
        { "top left", g.topLeft(), { 1, 1 } },
        { "top right", g.topRight(), { -1, 1 } },
        { "bottom left", g.bottomLeft(), { 1, -1 } },
        { "bottom right", g.bottomRight(), { -1, -1 } },
    };
    for (const auto &c : corners) {
        SCOPED_TRACE(c.name);
        for (const QPoint point : { c.corner, c.corner + 2 * c.inwards })
            EXPECT_TRUE(near(shot.pixel(point), ground))
                << "at " << point.x() << "," << point.y() << " the screen is " << colourName(shot.pixel(point))
                << ", not the desktop's " << colourName(ground);
    }
}
