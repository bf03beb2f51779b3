/*
 * Drives the agent card widget from loading to full figures with a cost chart, session line and
 * checkpoint section, and then to an idle state. Each step checks which parts are visible and
 * which texts they show, and saves a light and a dark screenshot. A git project and a
 * CheckpointManager on a fake clock give the checkpoint section something to list and create. The
 * test waits on the event loop for that asynchronous work before grabbing.
 */
#include "ui/agents/AIAgentCardView.h"

#include "agents/AgentMetrics.h"
#include "agents/CheckpointManager.h"
#include "fakes/FakeClock.h"
#include "ui/agents/AgentBadge.h"
#include "ui/agents/CheckpointSectionView.h"
#include "ui/agents/CostSparklineChart.h"
#include "ui/style/CardColors.h"
#include "ui/style/ThemeManager.h"

#include "support/GitProject.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono_literals;
using quillpane::test::artefact;
using quillpane::test::hasPixelNear;
using quillpane::test::waitUntil;

namespace {

// A fixed instant used as "now", so relative times and the live state come out the same on every
// run.
const AgentTime kNow { std::chrono::duration<double>(1'704'067'200.0 + 3600) };

AgentMetrics fullMetrics(const std::string &project)
{
    AgentMetrics m;
    m.todayMessageCount = 14;
    m.todaySessionCount = 2;
    m.currentSessionStartTime = kNow - std::chrono::duration<double>(65 * 60);
    m.currentSessionMessageCount = 12;
    m.lastActivityTime = kNow - std::chrono::duration<double>(20);
    m.currentProject = project;
    m.todayUsage = { 1'234'567, 999, 20'000, 300'000, 1234.5, 40 };
    m.totalUsage.totalCost = 4321.25;
    for (std::size_t i = 0; i < 7; ++i)
        m.last7DaysUsage[i].totalCost = static_cast<double>(i % 3) * 40.0;
    m.last7DaysUsage[6].totalCost = 1234.5;
    return m;
}

void grabBoth(QWidget &view, const QString &name, SystemColor mark)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        view.setPalette(paletteFor(scheme));
        QApplication::processEvents();
        const QImage image = view.grab().toImage();
        const QString file = name + (scheme == ColorScheme::dark ? "_dark.png" : "_light.png");
        EXPECT_TRUE(image.save(artefact(file)));
        EXPECT_TRUE(hasPixelNear(image, systemColor(SystemColor::controlBackground).resolved(scheme), 3))
            << file.toStdString();
        EXPECT_TRUE(hasPixelNear(image, systemColor(mark).resolved(scheme), 30)) << file.toStdString();
    }
}

TEST(AIAgentCardViewTest, LoadingThenFiguresWithChartSessionAndCheckpoints)
{
    test::GitProject project;
    FakeClock clock;
    CheckpointManager checkpoints(clock);
    QWidget host;
    host.setAutoFillBackground(true);
    // The view is parented to host, which owns and deletes it.
    auto *view = new AIAgentCardView("claude-code", &checkpoints, &host, "en_US", "UTC");
    host.resize(380, 200);
    view->resize(360, 180);
    view->move(10, 10);
    host.show();

    // Before any metrics, only the title and the loading text are visible.
    EXPECT_TRUE(view->loadingRow()->isVisible());
    EXPECT_FALSE(view->metricsColumn()->isVisible());
    EXPECT_FALSE(view->liveIndicator()->isVisible());
    EXPECT_EQ(view->visibleTexts(), (QStringList { "Claude Code", "Loading metrics..." }));
    grabBoth(host, "agent_card_loading", SystemColor::orange);

    const AgentMetrics m = fullMetrics(project.path());
    view->setMetrics(&m, kNow);
    host.resize(380, 400);
    view->resize(360, view->sizeHint().height());
    EXPECT_FALSE(view->loadingRow()->isVisible());
    EXPECT_TRUE(view->liveIndicator()->isVisible());
    QApplication::processEvents();
    const QStringList texts = view->visibleTexts();
    // "1.6M" is all four token counts together, 1,234,567 + 999 + 20,000 + 300,000 = 1,555,566, in
    // millions with one decimal. "1h 5m" comes from the session start 65 minutes before kNow.
    for (const char *text : { "$1234.50", "today", "1.6M", "tokens", "In", "1.2M", "Out", "999", "CacheR", "300K",
                              "CacheW", "20K", "Last 7 days • Total: $4321.25", "Current session: 12 msgs",
                              "• Started 1h 5m ago", "Checkpoints" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(view->costChart()->data().size(), 7u);
    ASSERT_TRUE(view->checkpointSection());
    EXPECT_EQ(view->checkpointSection()->projectName(), "app");
    // Shown, the section asks for the project's list.
    ASSERT_TRUE(waitUntil([&] { return checkpoints.checkpointsByProject().contains("app"); }));
    bool done = false;
    // The checkpoint is created asynchronously, and its callback sets done.
    checkpoints.createCheckpoint("app", project.path(), nullptr, [&](auto) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    QApplication::processEvents();
    // The card is resized to its new size hint before the grab, so the whole card is captured.
    view->resize(360, view->sizeHint().height());
    grabBoth(host, "agent_card_full", SystemColor::green);

    // The same figures again change nothing; the project going takes the section with it.
    CheckpointSectionView *section = view->checkpointSection();
    view->setMetrics(&m, kNow);
    // The same pointer shows the view kept the section widget rather than rebuilding it.
    EXPECT_EQ(view->checkpointSection(), section);
    AgentMetrics idle = m;
    idle.currentProject.reset();
    idle.currentSessionStartTime.reset();
    // 600 seconds is ten minutes without activity, so the live indicator goes and the line reads
    // "Last active".
    idle.lastActivityTime = kNow - std::chrono::duration<double>(600);
    view->setMetrics(&idle, kNow);
    EXPECT_EQ(view->checkpointSection(), nullptr);
    EXPECT_FALSE(view->liveIndicator()->isVisible());
    EXPECT_TRUE(view->visibleTexts().contains("Last active: 10 min. ago"));
}

TEST(AIAgentCardViewTest, UnknownTrackerAndOutsideTextShownPlain)
{
    // The tracker id holds markup, and the label must show it as plain text rather than rendering
    // it.
    AIAgentCardView view("<i>gemini</i>", nullptr, nullptr, "en_US", "UTC");
    EXPECT_EQ(view.nameLabel()->text(), "<i>gemini</i>");
    EXPECT_EQ(view.nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.badge()->symbol(), "brain");
    EXPECT_EQ(view.badge()->color(), systemColor(SystemColor::orange));
    // Without a checkpoint manager a project shows no section.
    AgentMetrics m;
    m.currentProject = "/src/app";
    view.setMetrics(&m, kNow);
    EXPECT_EQ(view.checkpointSection(), nullptr);
}

} // namespace
