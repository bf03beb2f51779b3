// The desktop panels and the notch on a real X server (surfaces_xvfb.sh starts one), driven by
// the real pointer through xdotool. Skipped elsewhere.

#include "ui/surfaces/DesktopPanelWindow.h"
#include "ui/surfaces/DesktopWidgetManager.h"
#include "ui/surfaces/NotchPanelManager.h"
#include "ui/surfaces/NotchPanelView.h"
#include "ui/surfaces/QtDesktopPanelHost.h"
#include "ui/surfaces/QtNotchPanelHost.h"
#include "ui/surfaces/ScreenCoordinates.h"

#include "fakes/FakeUserDefaults.h"
#include "model/Json.h"
#include "model/SystemClock.h"
#include "platform/QtTimerScheduler.h"
#include "support/EventLoop.h"
#include "support/GuiStateCheck.h"
#include "ui/surfaces/SurfaceFixtures.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace quillpane;
using namespace quillpane::surfacetest;

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
        qEnvironmentVariableIsSet("QUILLPANE_SURFACES_X11");
}

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The window's place as the X server has it.
QPoint xPosition(QWidget *window)
{
    QPoint at(-1, -1);
    for (const QString &line :
         xdotool({ "getwindowgeometry", "--shell", QString::number(window->winId()) }).split('\n')) {
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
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
    const test::ScopedCursorPosition pointer; // the real pointer, moved by xdotool
    std::vector<CardState> states { structuredCard("Builds", { numberItem("a", 1) }) };
    FakeUserDefaults defaults;
    defaults.setValue(
        kPanelStatesKey,
        panelStatesJson({ PanelState { states[0].id, 40000, -30000, "medium", {}, {}, "grid" } }));
    CountingScheduler scheduler;
    QtDesktopPanelHost host({}, {}, {});
    DesktopWidgetManager manager(
        { host, defaults, scheduler, [&]() -> const std::vector<CardState> & { return states; }, {} });
    host.setManager(&manager);
    manager.restorePanels();
    ASSERT_EQ(host.windows().size(), 1u);
    DesktopPanelWindow *panel = host.windows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint placed;
    ASSERT_TRUE(test::waitUntil([&] { return screen.contains(placed = xPosition(panel)); }))
        << placed.x() << "," << placed.y();
    ASSERT_TRUE(test::waitUntil([&] { return !manager.isRestoring(); }));

    // Drag the background (below the items, clear of the resizing edges) by (-200, -120).
    const QPoint grab = panel->mapToGlobal(QPoint(20, panel->height() - 20));
    xdotool({ "mousemove", QString::number(grab.x()), QString::number(grab.y()) });
    xdotool({ "mousedown", "1" });
    // A window manager takes the move over only once it holds the pointer, so the motions before
    // that are lost to it: move on until the panel has followed the last steps.
    const bool windowManager = qEnvironmentVariableIsSet("QUILLPANE_SURFACES_WM");
    const QPoint target = grab + QPoint(-200, -120);
    int step = 0;
    EXPECT_TRUE(test::waitUntil([&] {
        const int k = std::min(++step, 4);
        if (k == 4) // at the target: a one-point wiggle gives the window manager a motion to act on
            xdotool({ "mousemove", QString::number(target.x() + 1), QString::number(target.y()) });
        xdotool({ "mousemove", QString::number(grab.x() - 50 * k), QString::number(grab.y() - 30 * k) });
        const QPoint at = xPosition(panel);
        return windowManager ? at.x() <= placed.x() - 150 && at.y() <= placed.y() - 90
                             : at == placed + QPoint(-200, -120);
    })) << xPosition(panel).x()
        << "," << xPosition(panel).y();
    xdotool({ "mouseup", "1" });
    // However the steps were spaced (a busy machine may save between them), the move ends saved:
    // what is stored is the panel's frame, and no save is left pending.
    std::vector<PanelState> stored;
    const auto savedAsShown = [&] {
        stored = readPanelStates(defaults.value(kPanelStatesKey));
        const PanelRect frame = manager.panel(states[0].id)->frame();
        return scheduler.pending == 0 && stored.size() == 1 && stored[0].x == frame.x &&
            stored[0].topY == frame.maxY();
    };
    ASSERT_TRUE(test::waitUntil(savedAsShown)) << stored.size() << " stored, " << scheduler.pending << " pending";
    if (!windowManager) {
        EXPECT_EQ(xPosition(panel), placed + QPoint(-200, -120));
    }
    EXPECT_LT(stored[0].x,
              fromQtGeometry(QRect(placed, panel->size()), QGuiApplication::primaryScreen()->geometry()).x);
}

TEST(SurfacesUnderX11, NewPanelsOpenInsideTheWorkArea)
{
    if (!onX11() || !qEnvironmentVariableIsSet("QUILLPANE_SURFACES_DOCK"))
        GTEST_SKIP() << "needs the window manager and the tray panel of surfaces_xvfb.sh";
    // The tray panel along the top keeps its band out of the work area.
    const int dock = qEnvironmentVariableIntValue("QUILLPANE_SURFACES_DOCK");
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(test::waitUntil([&] { return screen->availableGeometry().top() == dock; }))
        << screen->availableGeometry().top();
    std::vector<CardState> states { structuredCard("First", { numberItem("a", 1) }),
                                    structuredCard("Second", { numberItem("b", 2) }) };
    FakeUserDefaults defaults;
    CountingScheduler scheduler;
    QtDesktopPanelHost host({}, {}, {});
    DesktopWidgetManager manager(
        { host, defaults, scheduler, [&]() -> const std::vector<CardState> & { return states; }, {} });
    host.setManager(&manager);
    manager.showPanel(states[0].id);
    manager.showPanel(states[1].id);
    ASSERT_EQ(host.windows().size(), 2u);
    const QRect work = screen->availableGeometry();
    // Where the X server has them: in the work area's top right, the first at its very top, the
    // second 12 below it.
    std::vector<QRect> placed;
    for (DesktopPanelWindow *panel : host.windows()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        QRect at;
        EXPECT_TRUE(test::waitUntil([&] {
            at = QRect(xPosition(panel), panel->size());
            return work.contains(at);
        })) << at.x() << "," << at.y() << " outside " << work.x() << "," << work.y() << " " << work.width() << "x" << work.height();
        EXPECT_EQ(at.right(), work.right() - 16);
        placed.push_back(at);
    }
    std::sort(placed.begin(), placed.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    EXPECT_EQ(placed[0].top(), work.top());
    EXPECT_EQ(placed[1].top(), placed[0].bottom() + 1 + 12);
}

TEST(SurfacesUnderX11, PointerAtTheTopCentreOpensTheNotchPanel)
{
    if (!onX11())
        GTEST_SKIP() << "needs the X server of surfaces_xvfb.sh";
    const test::ScopedCursorPosition pointer; // the real pointer, moved by xdotool
    std::vector<CardState> states { structuredCard("Pinned", { numberItem("a", 1) }) };
    states[0].config.showInNotch = true;
    const std::map<std::string, AgentMetrics> metrics;
    SystemClock clock;
    QtTimerScheduler scheduler;
    QtNotchPanelHost host({ [&]() -> const std::vector<CardState> & { return states; },
                            [&]() -> const std::map<std::string, AgentMetrics> & { return metrics; },
                            [&] {
                                return AgentTime(clock.now());
                            } });
    NotchPanelManager manager({ host, clock, scheduler, {} });
    host.setManager(&manager);
    manager.setEnabled(true);
    manager.start();
    ASSERT_TRUE(manager.hasPanels());
    EXPECT_TRUE(host.isPolling());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.stripWindow()));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    xdotool({ "mousemove", QString::number(screen.center().x()), "2" });
    ASSERT_TRUE(test::waitUntil([&] { return manager.isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return host.contentWindow()->isVisible(); }));
    EXPECT_FALSE(host.stripWindow()->isVisible());
    EXPECT_EQ(host.contentWindow()->geometry().top(), screen.top());

    // Pushes while it is open: the window takes the height of its content each time, with no
    // empty band below the cards and no scroll bar while they fit.
    const auto fitsItsContent = [&] {
        return test::waitUntil([&] {
            return host.contentWindow()->height() == host.panelView()->fittingHeight() &&
                host.contentWindow()->geometry().top() == screen.top();
        });
    };
    states[0].result = CardFetchResult::structured({ numberItem("a", 1), numberItem("b", 2), numberItem("c", 3) }, 1);
    states[0].revision = 2;
    const int oneRow = host.contentWindow()->height();
    host.contentChanged();
    EXPECT_TRUE(fitsItsContent()) << host.contentWindow()->height() << " for " << host.panelView()->fittingHeight();
    EXPECT_GT(host.contentWindow()->height(), oneRow);
    const auto noScrollBar = [&] {
        const QList<QScrollBar *> bars = host.panelView()->findChildren<QScrollBar *>();
        return std::none_of(bars.begin(), bars.end(), [](const QScrollBar *bar) { return bar->isVisible(); });
    };
    EXPECT_TRUE(test::waitUntil(noScrollBar));
    states[0].result = CardFetchResult::structured({ numberItem("a", 1) }, 1);
    states[0].revision = 3;
    host.contentChanged();
    EXPECT_TRUE(fitsItsContent()) << host.contentWindow()->height() << " for " << host.panelView()->fittingHeight();
    EXPECT_EQ(host.contentWindow()->height(), oneRow);
    EXPECT_TRUE(test::waitUntil(noScrollBar));
    // On the screen: the card ends above the panel's bottom band, which is the panel's black.
    const QRect panel = host.contentWindow()->geometry();
    EXPECT_TRUE(test::waitUntil([&] {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shot.pixelColor(panel.center().x(), panel.bottom() - 2) == QColor(Qt::black) &&
            shot.pixelColor(panel.center().x(), panel.bottom() - 20) != QColor(Qt::black);
    }));

    xdotool({ "mousemove", QString::number(screen.center().x()), QString::number(screen.bottom() - 10) });
    ASSERT_TRUE(test::waitUntil([&] { return !manager.isVisible(); }));
    EXPECT_TRUE(host.stripWindow()->isVisible());
}
