/*
 * Tests desktop panels: the names and sizes of the panel kinds, the maths that places new,
 * aligned, resized, stored and off-screen frames, the PanelState record with its JSON form, and
 * DesktopWidgetManager driven through a fake host, panels, defaults and scheduler. In these
 * coordinates y grows upwards: a PanelRect is x, y, width and height, and maxY = y + height is its
 * top edge. newPanelFrame and alignedFrame keep 16 from the side edges, and stacked panels sit 12
 * apart.
 */
#include "ui/surfaces/DesktopPanelPlacement.h"
#include "ui/surfaces/DesktopWidgetManager.h"
#include "ui/surfaces/PanelState.h"

#include "fakes/FakeScheduler.h"
#include "fakes/FakeUserDefaults.h"
#include "model/Json.h"
#include "ui/surfaces/SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::surfacetest;
using namespace std::chrono_literals;

namespace {

// The main screen's available area: x from 0 to 1440, y from 80 to 875.
const PanelRect kVisible { 0, 80, 1440, 795 };

} // namespace

TEST(DesktopPanelKinds, RawValuesAndLabels)
{
    // Raw values are exact in case, and sizes use lower-case raw values.
    EXPECT_EQ(panelAlignmentFromRawValue("topLeft"), PanelAlignment::topLeft);
    EXPECT_EQ(panelAlignmentFromRawValue("topleft"), std::nullopt);
    EXPECT_EQ(panelAlignmentFromRawValue(""), std::nullopt);
    EXPECT_EQ(desktopWidgetSizeFromRawValue("Medium"), std::nullopt);
    EXPECT_EQ(desktopWidgetSizeFromRawValue("large"), DesktopWidgetSize::large);
    EXPECT_EQ(label(DesktopWidgetLayout::col1), "1 Column");
    EXPECT_EQ(label(DesktopWidgetLayout::col2), "2 Columns");
    EXPECT_EQ(label(DesktopWidgetLayout::col8), "8 Columns");
    EXPECT_EQ(label(DesktopWidgetLayout::grid), "Grid (Auto)");
    EXPECT_EQ(label(PanelAlignment::bottomRight), "Bottom Right");
    EXPECT_EQ(label(DesktopWidgetSize::small), "Small");
    for (DesktopWidgetLayout layout : kDesktopWidgetLayouts)
        EXPECT_EQ(desktopWidgetLayoutFromRawValue(rawValue(layout)), layout);
    for (PanelAlignment alignment : kPanelAlignments)
        EXPECT_EQ(panelAlignmentFromRawValue(rawValue(alignment)), alignment);
    EXPECT_EQ(defaultSize(DesktopWidgetSize::large), (PanelSize { 400, 350 }));
    EXPECT_EQ(maximumSize(DesktopWidgetSize::small), (PanelSize { 600, 450 }));
}

TEST(DesktopPanelPlacement, NewPanelsStackDownTheRightSide)
{
    // A small panel is 200 by 150, so x = 1440 - 16 - 200 = 1224, and its top sits at the top of
    // the area, 875, which gives y = 725. The next panel goes 12 below it: top 713, so y = 713 -
    // 200 = 513 for a medium panel.
    const PanelRect first = *newPanelFrame(kVisible, defaultSize(DesktopWidgetSize::small), {});
    EXPECT_EQ(first, (PanelRect { 1224, 725, 200, 150 }));
    const PanelRect second = *newPanelFrame(kVisible, defaultSize(DesktopWidgetSize::medium), { first });
    EXPECT_EQ(second, (PanelRect { 1124, 513, 300, 200 }));
    // The lowest panel anywhere counts, also one moved to the left side.
    const PanelRect movedLeft { 16, 300, 200, 150 };
    // The lowest bottom edge among the open panels decides, wherever that panel stands: 300 - 12 =
    // 288.
    EXPECT_EQ(newPanelFrame(kVisible, defaultSize(DesktopWidgetSize::small), { first, movedLeft })->maxY(),
              288);
    // With no main area there is no frame to give.
    EXPECT_EQ(newPanelFrame(std::nullopt, defaultSize(DesktopWidgetSize::small), {}), std::nullopt);
}

// A tray host that keeps no band of its own (trayer, a panel without a strut) leaves its icons
// inside the available area: a new panel goes below the tray icon rather than over it.
TEST(DesktopPanelPlacement, NewPanelsKeepClearOfTheTrayIcon)
{
    const PanelSize small = defaultSize(DesktopWidgetSize::small); // 200 x 150, at x 1224 to 1424
    const PanelRect stacked { 1224, 475, 200, 150 };
    // The icon moves the panel only when it lies inside the area and overlaps both the panel's x
    // range, 1224 to 1424, and the place the panel would take; the panel's top then goes 12 below
    // the icon. For the first icon, 853 - 12 - 150 = 691. An icon above 875, or right of 1424,
    // changes nothing.
    const struct
    {
        const char *name;
        std::optional<PanelRect> icon;
        std::vector<PanelRect> open;
        double y; // where the new panel's bottom edge lands
    } cases[] = {
        { "no icon", std::nullopt, {}, 725 },
        { "top right, inside the area", PanelRect { 1400, 853, 24, 22 }, {}, 853 - 12 - 150 },
        { "top right, under the right margin", PanelRect { 1410, 851, 24, 24 }, {}, 851 - 12 - 150 },
        { "top right, in a band of its own", PanelRect { 1400, 878, 22, 22 }, {}, 725 },
        { "top, just right of the panel", PanelRect { 1424, 853, 16, 22 }, {}, 725 },
        { "top left", PanelRect { 10, 853, 22, 22 }, {}, 725 },
        { "top middle, under the panel", PanelRect { 1300, 860, 22, 15 }, {}, 860 - 12 - 150 },
        { "bottom right", PanelRect { 1400, 80, 22, 22 }, {}, 725 },
        { "bottom left", PanelRect { 10, 80, 22, 22 }, {}, 725 },
        { "right edge, clear of the next place", PanelRect { 1416, 700, 24, 24 }, { stacked }, 313 },
        { "right edge, in the next place", PanelRect { 1416, 400, 24, 24 }, { stacked }, 400 - 12 - 150 },
        { "left edge", PanelRect { 0, 400, 24, 24 }, { stacked }, 313 },
    };
    // With the stacked panel at y 475, the next place spans 313 to 463. An icon at 700 is clear of
    // it, while one at 400 pushes the top down to 388.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PanelRect> frame = newPanelFrame(kVisible, small, c.open, c.icon);
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, (PanelRect { 1224, c.y, 200, 150 }));
        if (c.icon) {
            EXPECT_FALSE(frame->intersects(*c.icon));
        }
    }
    // The stack goes on below the panel that made way.
    const PanelRect icon { 1400, 853, 24, 22 };
    const PanelRect first = *newPanelFrame(kVisible, small, {}, icon);
    // The second panel stacks 12 below the first, which had already made way for the icon.
    EXPECT_EQ(newPanelFrame(kVisible, small, { first }, icon)->maxY(), first.minY() - 12);
    EXPECT_EQ(newPanelFrame(std::nullopt, small, {}, icon), std::nullopt);
}

TEST(DesktopPanelPlacement, AlignResizeAndStoredFrames)
{
    // Alignment keeps 16 from the left and right edges and nothing from the top and bottom: right
    // gives 1440 - 16 - 300 = 1124, top gives 875 - 200 = 675, and bottom gives 80.
    const PanelRect panel { 500, 300, 300, 200 };
    const struct
    {
        PanelAlignment alignment;
        double x, y;
    } cases[] = {
        { PanelAlignment::bottomRight, 1124, 80 }, { PanelAlignment::top, 500, 675 },
        { PanelAlignment::left, 16, 300 },         { PanelAlignment::topLeft, 16, 675 },
        { PanelAlignment::bottom, 500, 80 },       { PanelAlignment::right, 1124, 300 },
    };
    for (const auto &c : cases) {
        const PanelRect out = *alignedFrame(kVisible, panel, c.alignment);
        EXPECT_EQ(out, (PanelRect { c.x, c.y, 300, 200 })) << rawValue(c.alignment);
    }
    EXPECT_EQ(alignedFrame(std::nullopt, panel, PanelAlignment::top), std::nullopt);

    // Resizing keeps the top edge: 600 + 200 = 800 = 450 + 350.
    EXPECT_EQ(resizedFrame({ 100, 600, 300, 200 }, DesktopWidgetSize::large),
              (PanelRect { 100, 450, 400, 350 }));

    PanelState stored;
    stored.topY = 900;
    stored.height = 260;
    // A stored frame keeps its top: 900 - 260 = 640. With no stored width, the default width of
    // the size, 300, is used.
    EXPECT_EQ(storedFrame(stored, DesktopWidgetSize::medium).minY(), 640);
    EXPECT_EQ(storedFrame(stored, DesktopWidgetSize::medium).width, 300);
}

TEST(DesktopPanelPlacement, OffScreenFramesMoveOntoTheMainScreen)
{
    const PanelRect screen { 0, 0, 1440, 900 };
    // Off-screen frames are moved flush into the main area with no margin. The far one lands at x
    // 1440 - 300 = 1140 and y 80. The oversized one gets x 0 and its top at 875, so y = 875 - 900
    // = -25.
    const std::vector<PanelRect> screens { screen, { 1440, 0, 1280, 1024 } };
    // Far away: into the main screen's area, its size kept.
    EXPECT_EQ(frameOnScreen({ 90000, -50000, 300, 200 }, screens, kVisible),
              (PanelRect { 1140, 80, 300, 200 }));
    // Below the screen, as a long stack of new panels ends up.
    EXPECT_EQ(frameOnScreen({ 1124, -400, 300, 200 }, screens, kVisible).minY(), 80);
    // Partly visible, or on the second screen: kept.
    EXPECT_EQ(frameOnScreen({ -250, 100, 300, 200 }, screens, kVisible), (PanelRect { -250, 100, 300, 200 }));
    EXPECT_EQ(frameOnScreen({ 2000, 500, 300, 200 }, screens, kVisible), (PanelRect { 2000, 500, 300, 200 }));
    // Larger than the screen: its top-left corner stays reachable.
    EXPECT_EQ(frameOnScreen({ 5000, 5000, 1500, 900 }, screens, kVisible), (PanelRect { 0, -25, 1500, 900 }));
}

TEST(PanelState, OnePointRuleAndStrictList)
{
    const Uuid id = Uuid::random();
    // A width or height within one point of the size's default is not stored: 300.5 by 200.9
    // stores neither, and 302 by 200 stores only the width. topY is y + height, so 20 + 200 = 220.
    EXPECT_EQ(
        PanelState::of(id, { 10, 20, 300.5, 200.9 }, DesktopWidgetSize::medium, DesktopWidgetLayout::col3)
            .width,
        std::nullopt);
    const PanelState wide =
        PanelState::of(id, { 10, 20, 302, 200 }, DesktopWidgetSize::medium, DesktopWidgetLayout::grid);
    EXPECT_EQ(wide.width, 302);
    EXPECT_EQ(wide.height, std::nullopt);
    EXPECT_EQ(wide.topY, 220);

    // The written JSON leaves out the unset height and reads back to the same state.
    const Json written = panelStatesJson({ wide });
    EXPECT_FALSE(written[0].contains("height"));
    EXPECT_EQ(written[0]["cardId"], id.toString());
    EXPECT_EQ(readPanelStates(written), std::vector<PanelState> { wide });

    // Reading is strict: a single entry that lacks topY or has a string x empties the whole list,
    // while an unknown size name such as "huge" is kept as text. A value that is not an array, or
    // no value at all, also gives nothing.
    const Json good = json::parse(
        R"({"cardId":"0a0b0c0d-0000-4000-8000-000000000001","x":1,"topY":2,"size":"huge","height":null})");
    Json missingTop = good;
    missingTop.erase("topY");
    Json badType = good;
    badType["x"] = "1";
    EXPECT_EQ(readPanelStates(Json::array({ good })).size(), 1u);
    EXPECT_EQ(readPanelStates(Json::array({ good })).front().size, "huge");
    EXPECT_TRUE(readPanelStates(Json::array({ good, missingTop })).empty());
    EXPECT_TRUE(readPanelStates(Json::array({ good, badType })).empty());
    EXPECT_TRUE(readPanelStates(Json::object()).empty());
    EXPECT_TRUE(readPanelStates(std::nullopt).empty());
}

namespace {

// Records what the manager asks of a panel: the frame set, centring, size limits, the shown card
// name and layout, and how often content, appearance and showing were requested.
class FakePanel : public DesktopPanel
{
public:
    PanelRect frame() const override { return m_frame; }
    void setFrame(const PanelRect &frame) override { m_frame = frame; }
    void centre() override { centred = true; }
    void setSizeLimits(PanelSize min, PanelSize max) override
    {
        minimum = min;
        maximum = max;
    }
    void setContent(const CardState &state, DesktopWidgetLayout l) override
    {
        shownName = state.config.name;
        layout = l;
        ++contentUpdates;
    }
    void applyAppearance() override { ++appearanceUpdates; }
    void showWithoutActivating() override { ++shows; }

    PanelRect m_frame;
    bool centred = false;
    PanelSize minimum, maximum;
    std::string shownName;
    DesktopWidgetLayout layout = DesktopWidgetLayout::grid;
    int contentUpdates = 0;
    int appearanceUpdates = 0;
    int shows = 0;
};

class FakeHost : public DesktopPanelHost
{
public:
    // Makes each panel at the origin with the default size of the asked size, which is where a
    // panel with an unknown stored size is left.
    std::unique_ptr<DesktopPanel> makePanel(const Uuid &, DesktopWidgetSize size) override
    {
        auto panel = std::make_unique<FakePanel>();
        panel->m_frame = { 0, 0, defaultSize(size).width, defaultSize(size).height };
        ++made;
        return panel;
    }
    std::optional<PanelRect> mainAvailable() const override { return main; }
    // With no main area it also reports no available areas, which the centring case relies on.
    std::vector<PanelRect> availableAreas() const override
    {
        return main ? std::vector<PanelRect> { *main } : std::vector<PanelRect> {};
    }
    std::optional<PanelRect> trayIconFrame() const override { return trayIcon; }

    std::optional<PanelRect> main = kVisible;
    std::optional<PanelRect> trayIcon;
    int made = 0;
};

struct DesktopWidgetManagerTest : ::testing::Test
{
    DesktopWidgetManagerTest() { states = { card("A"), card("B"), card("C") }; }

    // Builds the manager on first use, so a test can set up the host and defaults first. The card
    // list is passed through a getter on states, so edits to states are what the manager sees, and
    // refresh requests are recorded in refreshed.
    DesktopWidgetManager &manager()
    {
        if (!m_manager)
            m_manager = std::make_unique<DesktopWidgetManager>(DesktopWidgetManager::Services {
                host, defaults, scheduler, [this]() -> const std::vector<CardState> & { return states; },
                [this](const Uuid &id) {
                    refreshed.push_back(id);
                } });
        return *m_manager;
    }
    // The cast holds because FakeHost makes only FakePanel objects.
    FakePanel &panelOf(int i) { return static_cast<FakePanel &>(*manager().panel(states[i].id)); }
    std::vector<PanelState> stored() const { return readPanelStates(defaults.value(kPanelStatesKey)); }
    Uuid id(int i) const { return states[i].id; }

    FakeHost host;
    FakeUserDefaults defaults;
    FakeScheduler scheduler;
    std::vector<CardState> states;
    std::vector<Uuid> refreshed;
    std::unique_ptr<DesktopWidgetManager> m_manager;
};

} // namespace

TEST_F(DesktopWidgetManagerTest, ANewPanelMakesWayForTheTrayIconTheHostReports)
{
    host.trayIcon = PanelRect { 1400, 853, 24, 22 };
    manager().showPanel(id(0));
    // A medium panel goes 12 below the icon: its top is 853 - 12 = 841, so y = 841 - 200 = 641.
    EXPECT_EQ(panelOf(0).frame(), (PanelRect { 1124, 853 - 12 - 200, 300, 200 }));
}

TEST_F(DesktopWidgetManagerTest, ShowStacksSavesOnceAndIgnoresASecondShow)
{
    manager().showPanel(id(0));
    manager().showPanel(id(1));
    // Medium panels sit at x 1124: the first one's top is at 875, the second's at 675 - 12 = 663,
    // so y = 463.
    EXPECT_EQ(panelOf(0).frame(), (PanelRect { 1124, 675, 300, 200 }));
    EXPECT_EQ(panelOf(1).frame(), (PanelRect { 1124, 463, 300, 200 }));
    EXPECT_EQ(panelOf(0).maximum, (PanelSize { 900, 600 }));
    EXPECT_EQ(stored().size(), 2u);
    // Showing an open panel again writes nothing, shows nothing more and keeps the panel pinned.
    const int writes = defaults.writeCount();
    manager().showPanel(id(0));
    EXPECT_EQ(defaults.writeCount(), writes);
    EXPECT_EQ(panelOf(0).shows, 1);
    EXPECT_TRUE(manager().isPinned(id(0)));

    // An unknown id makes no panel, so two are made in all.
    manager().showPanel(Uuid::random()); // no such card
    EXPECT_EQ(host.made, 2);

    // Without a main area, the panel is centred instead of placed.
    host.main.reset();
    manager().showPanel(id(2));
    EXPECT_TRUE(panelOf(2).centred);
}

TEST_F(DesktopWidgetManagerTest, CloseAllThenToggleRestoresTheSameSet)
{
    manager().showPanel(id(0));
    manager().showPanel(id(1));
    // topLeft puts panel 1 at x 16 and y 875 - 200 = 675, the frame checked after the restore.
    manager().alignPanel(id(1), PanelAlignment::topLeft);
    manager().closePanel(id(0));
    // Closing one panel removes its stored entry.
    ASSERT_EQ(stored().size(), 1u);
    manager().showPanel(id(0));
    manager().setLayout(id(0), DesktopWidgetLayout::col3);
    manager().resizePanel(id(0), DesktopWidgetSize::large);

    manager().togglePanels(); // closes all, keeps the list
    EXPECT_FALSE(manager().anyPanelOpen());
    EXPECT_EQ(stored().size(), 2u);

    manager().togglePanels(); // restores
    ASSERT_TRUE(manager().anyPanelOpen());
    // After the toggle, each panel comes back with its own frame, size and layout.
    EXPECT_EQ(panelOf(1).frame(), (PanelRect { 16, 675, 300, 200 }));
    EXPECT_EQ(panelOf(0).frame().size(), (PanelSize { 400, 350 }));
    EXPECT_EQ(panelOf(0).layout, DesktopWidgetLayout::col3);
    EXPECT_EQ(manager().sizeOf(id(0)), DesktopWidgetSize::large);
}

TEST_F(DesktopWidgetManagerTest, RestoreGuardHoldsSavesForHalfASecond)
{
    defaults.setValue(kPanelStatesKey,
                      panelStatesJson({
                          PanelState { id(0), 100, 900, "small", 260, std::nullopt, "col2" },
                          PanelState { Uuid::random(), 5, 5, "medium", {}, {}, "grid" },
                      }));
    const int writes = defaults.writeCount();
    manager().restorePanels();
    EXPECT_TRUE(manager().isRestoring());
    // Stored x 100 and top 900, with height 260, give y 640; the width, 200, comes from small.
    EXPECT_EQ(panelOf(0).frame(), (PanelRect { 100, 640, 200, 260 }));
    EXPECT_EQ(panelOf(0).layout, DesktopWidgetLayout::col2);
    // Moving during the guard writes nothing; the deleted card's entry stays stored.
    manager().frameChanged(id(0), DesktopWidgetManager::FrameChange::move);
    // The guard lasts half a second. After 200 ms nothing has been written and the entry of a card
    // that no longer exists stays; after 500 ms in all, the guard ends.
    scheduler.advance(200ms);
    EXPECT_EQ(defaults.writeCount(), writes);
    EXPECT_EQ(stored().size(), 2u);
    scheduler.advance(300ms);
    EXPECT_FALSE(manager().isRestoring());
    // The next save after the guard writes only the open panel.
    manager().frameChanged(id(0), DesktopWidgetManager::FrameChange::move);
    // After the guard, a single save within 100 ms drops the deleted card's entry.
    scheduler.advance(100ms);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(DesktopWidgetManagerTest, MovesAndResizesAreSavedOncePerBurst)
{
    manager().showPanel(id(0));
    const int writes = defaults.writeCount();
    // Moves come every 50 ms and none of them is saved, so each move restarts the wait, and the
    // resize right after the last move waits too. 100 ms later two writes land, one for the moves
    // and one for the resize.
    for (int i = 0; i < 5; ++i) {
        manager().frameChanged(id(0), DesktopWidgetManager::FrameChange::move);
        scheduler.advance(50ms);
    }
    manager().frameChanged(id(0), DesktopWidgetManager::FrameChange::resize);
    EXPECT_EQ(defaults.writeCount(), writes);
    scheduler.advance(100ms);
    EXPECT_EQ(defaults.writeCount(), writes + 2); // one per kind
    // A closed panel's pending save is dropped.
    manager().frameChanged(id(0), DesktopWidgetManager::FrameChange::move);
    // Closing drops the pending move save, so nothing is written afterwards.
    manager().closePanel(id(0));
    const int afterClose = defaults.writeCount();
    scheduler.advance(200ms);
    EXPECT_EQ(defaults.writeCount(), afterClose);
}

TEST_F(DesktopWidgetManagerTest, StoredEntriesPlaceAndRepairPanels)
{
    defaults.setValue(kPanelStatesKey,
                      panelStatesJson({ PanelState { id(0), 50000, 40000, "medium", {}, {}, "grid" },
                                        PanelState { id(1), 400, 400, "Medium", {}, {}, "bogus" } }));
    // For the far entry, the frame lands at x 1440 - 300 = 1140 and y 875 - 200 = 675.
    manager().restorePanels();
    // Far away: moved into the main screen.
    EXPECT_EQ(panelOf(0).frame(), (PanelRect { 1140, 675, 300, 200 }));
    // A size of no known name: at the origin with its default size; the layout stays.
    EXPECT_EQ(panelOf(1).frame(), (PanelRect { 0, 0, 300, 200 }));
    EXPECT_EQ(panelOf(1).layout, DesktopWidgetLayout::grid);
}

TEST_F(DesktopWidgetManagerTest, CardStatesFeedPanelsAndCloseGoneCards)
{
    manager().showPanel(id(0));
    manager().showPanel(id(1));
    states[0].config.name = "A2";
    const Uuid gone = id(1);
    states.erase(states.begin() + 1);
    // refreshPanels updates the shown content from the new list, and closes and forgets the panels
    // whose card is gone.
    manager().refreshPanels(states);
    EXPECT_EQ(panelOf(0).shownName, "A2");
    EXPECT_FALSE(manager().hasPanel(gone));
    EXPECT_EQ(stored().size(), 1u);

    manager().applyAppearance();
    EXPECT_EQ(panelOf(0).appearanceUpdates, 1);
    // refresh goes to the refresh callback passed in Services.
    manager().refresh(id(0));
    EXPECT_EQ(refreshed, std::vector<Uuid> { id(0) });
}
