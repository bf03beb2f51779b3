// The desktop panels and the notch on a real X server (surfaces_xvfb.sh starts one), driven by
// the real pointer through xdotool. Skipped elsewhere.

#include "ui/surfaces/DesktopPanelWindow.h"
#include "ui/surfaces/DesktopWidgetManager.h"
#include "ui/surfaces/NotchPanelManager.h"
#include "ui/surfaces/QtDesktopPanelHost.h"
#include "ui/surfaces/QtNotchPanelHost.h"

#include "fakes/FakeUserDefaults.h"
#include "model/Json.h"
#include "support/Xdotool.h"
#include "model/SystemClock.h"
#include "platform/QtTimerScheduler.h"
#include "ui/surfaces/SurfaceFixtures.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace quillpane;
using namespace quillpane::surfacetest;

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           qEnvironmentVariableIsSet("QUILLPANE_SURFACES_X11");
}

// The window's place as the X server has it.
QPoint xPosition(QWidget *window)
{
    return test::xWindowPosition(QString::number(window->winId())).value_or(QPoint(-1, -1));
}

// Counts what is pending, so a test can wait until every debounced save has run.
class CountingScheduler : public Scheduler
{
public:
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        ++pending;
        const TaskId id = inner.schedule(delay, [this, task = std::move(task)] {
            --pending;
            task();
        });
        ids.insert(id);
        return id;
    }
    void cancel(TaskId id) override
    {
        if (ids.erase(id))
            --pending;
        inner.cancel(id);
    }

    QtTimerScheduler inner;
    std::set<TaskId> ids;
    int pending = 0;
};

} // namespace

TEST(SurfacesUnderX11, PanelOpensOnScreenAndMovesByItsBackground)
{
    if (!onX11())
        GTEST_SKIP() << "needs the X server of surfaces_xvfb.sh";
    std::vector<CardState> states { structuredCard("Builds", { numberItem("a", 1) }) };
    FakeUserDefaults defaults;
    defaults.setValue(kPanelStatesKey,
                      panelStatesJson({ PanelState { states[0].id, 40000, -30000, "medium", {}, {}, "grid" } }));
    CountingScheduler scheduler;
    QtDesktopPanelHost host({}, {}, {});
    DesktopWidgetManager manager({ host, defaults, scheduler,
                                   [&]() -> const std::vector<CardState> & { return states; }, {} });
    host.setManager(&manager);
    manager.restorePanels();
    ASSERT_EQ(host.windows().size(), 1u);
    DesktopPanelWindow *panel = host.windows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint placed;
    QTRY_VERIFY_WITH_TIMEOUT(screen.contains(placed = xPosition(panel)), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isRestoring(), 2000);

    // Drag the background (below the items, clear of the resizing edges) by (-200, -120).
    const QPoint grab = panel->mapToGlobal(QPoint(20, panel->height() - 20));
    const int writes = defaults.writeCount();
    test::xdotool({ "mousemove", QString::number(grab.x()), QString::number(grab.y()) });
    test::xdotool({ "mousedown", "1" });
    for (int step = 1; step <= 4; ++step)
        test::xdotool({ "mousemove", QString::number(grab.x() - 50 * step), QString::number(grab.y() - 30 * step) });
    test::xdotool({ "mouseup", "1" });
    QTRY_VERIFY_WITH_TIMEOUT(defaults.writeCount() > writes, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(scheduler.pending, 0, 5000);
    EXPECT_EQ(defaults.writeCount(), writes + 1);
    const std::vector<PanelState> stored = readPanelStates(defaults.value(kPanelStatesKey));
    ASSERT_EQ(stored.size(), 1u);
    const QPoint moved = xPosition(panel);
    EXPECT_EQ(moved, placed + QPoint(-200, -120));
    EXPECT_EQ(stored[0].x, manager.panel(states[0].id)->frame().x);
}

TEST(SurfacesUnderX11, PointerAtTheTopCentreOpensTheNotchPanel)
{
    if (!onX11())
        GTEST_SKIP() << "needs the X server of surfaces_xvfb.sh";
    std::vector<CardState> states { structuredCard("Pinned", { numberItem("a", 1) }) };
    states[0].config.showInNotch = true;
    const std::map<std::string, AgentMetrics> metrics;
    SystemClock clock;
    QtTimerScheduler scheduler;
    QtNotchPanelHost host({ [&]() -> const std::vector<CardState> & { return states; },
                            [&]() -> const std::map<std::string, AgentMetrics> & { return metrics; },
                            [&] { return AgentTime(clock.now()); } });
    NotchPanelManager manager({ host, clock, scheduler, {} });
    host.setManager(&manager);
    manager.setEnabled(true);
    manager.start();
    ASSERT_TRUE(manager.hasPanels());
    EXPECT_TRUE(host.isPolling());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.stripWindow()));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    test::xdotool({ "mousemove", QString::number(screen.center().x()), "2" });
    QTRY_VERIFY_WITH_TIMEOUT(manager.isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(host.contentWindow()->isVisible(), 2000);
    EXPECT_FALSE(host.stripWindow()->isVisible());
    EXPECT_EQ(host.contentWindow()->geometry().top(), screen.top());

    test::xdotool({ "mousemove", QString::number(screen.center().x()), QString::number(screen.bottom() - 10) });
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isVisible(), 5000);
    EXPECT_TRUE(host.stripWindow()->isVisible());
}
