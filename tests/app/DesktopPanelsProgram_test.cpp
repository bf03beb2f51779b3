// The built program on a private X desktop, with and without a window manager: a desktop-pinned
// card's panel comes back to its place after a restart, the floating-panels request closes and
// restores the same set, and the notch setting shows the notch strip at the top centre.

#include "support/PrivateDesktop.h"

#include "model/Json.h"
#include "model/records/CardConfig.h"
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
    CardConfig card;
    card.id = Uuid::random();
    card.name = "Nightly builds";
    card.source = CardSource::push("builds");
    // Left edge 200 and top 600 pt above the primary screen's bottom (800 high): X's (200, 200).
    Json defaults = Json::object();
    defaults["cardConfigs"] = toJson(std::vector<CardConfig> { card });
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
