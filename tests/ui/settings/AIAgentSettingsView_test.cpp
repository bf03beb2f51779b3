/*
 * Tests the AI agent settings panel built on a real `AIAgentManager` and the fixture's card
 * manager, with a fake file picker, a checkpoint manager and the fixture clock. Enabling an agent
 * always goes through the picker: the folder it returns is bookmarked, the agent moves from the
 * available list to the enabled list, and the card manager gains an agent card. Most tests drive
 * the panel through its row buttons and then inspect both the manager and the panel's rows, and
 * `grab` saves light and dark screenshots.
 */
#include "ui/settings/AIAgentSettingsView.h"

#include "agents/AIAgentManager.h"
#include "agents/CheckpointManager.h"
#include "engine/CardManagerFixture.h"
#include "fakes/FakeFilePicker.h"
#include "sources/FileBookmark.h"
#include "ui/agents/AIAgentCardView.h"
#include "ui/agents/CheckpointSectionView.h"
#include "ui/agents/DetectedAgentRow.h"
#include "ui/agents/EnabledAgentRow.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/style/CardColors.h"
#include "ui/style/ThemeManager.h"
#include "ui/widgets/PlainSymbolButton.h"

#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/GitProject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::settle;

namespace {

class AIAgentSettingsViewTest : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        // The card manager is built first because the agent manager is constructed on it, and the
        // view on the agent manager.
        cards = makeManager();
        agents = std::make_unique<AIAgentManager>(AIAgentManager::Services {
            defaults, *cards, scheduler, clock, "UTC", home.path().toStdString(), {} });
        view = std::make_unique<AIAgentSettingsView>(*agents, &checkpoints, &picker, clock);
        view->resize(520, 460);
        view->show();
        settle();
    }
    void TearDown() override
    {
        // Tears down in reverse: the view before the manager it was built on, then settles any
        // queued events.
        view.reset();
        agents.reset();
        settle();
    }

    std::vector<std::string> enabledIds() const
    {
        std::vector<std::string> ids;
        for (const AgentInstallation &i : agents->enabledAgents())
            ids.push_back(i.trackerId);
        return ids;
    }
    // Enabled rows come before available rows, each prefixed, so a single vector captures both
    // membership and order.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (EnabledAgentRow *row : view->enabledRows())
            names.push_back("enabled:" + row->nameLabel()->text().toStdString());
        for (DetectedAgentRow *row : view->detectedRows())
            names.push_back("available:" + row->nameLabel()->text().toStdString());
        return names;
    }
    // Looks for a card whose source names this tracker id.
    bool hasAgentCard(const std::string &trackerId) const
    {
        for (const CardConfig &c : cards->cardConfigs())
            if (c.source.aiAgentTrackerId() == trackerId)
                return true;
        return false;
    }
    void grab(const QString &name)
    {
        // For each scheme, the palette is applied and events are processed before grabbing; the
        // check that a pixel is within 3 of the scheme's control background shows the card was
        // drawn in that scheme.
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            view->setPalette(paletteFor(scheme));
            QApplication::processEvents();
            const QImage image = view->grab().toImage();
            const QString file = name + (scheme == ColorScheme::dark ? "_dark.png" : "_light.png");
            EXPECT_TRUE(image.save(artefact(file)));
            EXPECT_TRUE(test::hasPixelNear(image, systemColor(SystemColor::controlBackground).resolved(scheme), 3))
                << file.toStdString();
        }
    }
    void enableThrough(const std::string &trackerId)
    {
        // Clicks Enable on the detected row for this tracker, if one is listed; whatever the
        // picker returns decides the outcome.
        for (DetectedAgentRow *row : view->detectedRows())
            if (row->model().trackerId == trackerId)
                row->enableButton()->click();
        settle();
    }

    FakeFilePicker picker;
    CheckpointManager checkpoints { clock };
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<AIAgentManager> agents;
    std::unique_ptr<AIAgentSettingsView> view;
};

TEST_F(AIAgentSettingsViewTest, CancelChangesNothingAndThePanelAsksForTheDataFolder)
{
    // At first both agents are only available, so the single available card holds two rows with
    // one divider between them.
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "available:Claude Code", "available:Codex CLI" }));
    EXPECT_FALSE(view->enabledCard()->isVisible());
    EXPECT_TRUE(view->availableCard()->isVisible());
    EXPECT_FALSE(view->emptyCard()->isVisible());
    EXPECT_EQ(view->availableDividerCount(), 1);
    // The row shows the folder as the tracker states it.
    EXPECT_EQ(view->detectedRows()[0]->directoryLabel()->text(), "~/.claude");
    grab("agent_settings_available");
    // After the switch to dark the rows' texts are in the dark scheme's colours.
    view->setPalette(paletteFor(ColorScheme::dark));
    QApplication::processEvents();
    EXPECT_EQ(view->detectedRows()[0]->directoryLabel()->palette().color(QPalette::WindowText),
              systemColor(SystemColor::secondary).resolved(ColorScheme::dark));
    view->setPalette(paletteFor(ColorScheme::light));
    QApplication::processEvents();
    EXPECT_EQ(view->detectedRows()[0]->directoryLabel()->palette().color(QPalette::WindowText),
              systemColor(SystemColor::secondary).resolved(ColorScheme::light));

    enableThrough("claude-code");
    // No answer is set, which this test treats as a cancel; the picker is still shown once, for
    // folders with hidden items, opening in the home folder and proposing ".claude".
    ASSERT_EQ(picker.shown.size(), 1u);
    const FilePickerOptions &options = picker.shown[0];
    EXPECT_TRUE(options.foldersOnly);
    EXPECT_TRUE(options.showsHidden);
    EXPECT_EQ(options.prompt, "Grant Access");
    EXPECT_EQ(options.message, "Grant access to Claude Code data folder to track usage and costs");
    EXPECT_EQ(options.directory, QDir(home.path()).absolutePath().toStdString());
    EXPECT_EQ(options.fileName, ".claude");

    EXPECT_TRUE(agents->enabledAgents().empty());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "available:Claude Code", "available:Codex CLI" }));
    EXPECT_FALSE(hasAgentCard("claude-code"));
}

TEST_F(AIAgentSettingsViewTest, ChosenFolderEnablesAndRemoveTakesItBack)
{
    const QString claude = home.path() + "/.claude";
    ASSERT_TRUE(QDir().mkpath(claude));
    // The folder is created first so that a bookmark can be made for it.
    picker.answer = claude.toStdString();
    enableThrough("claude-code");
    EXPECT_EQ(enabledIds(), (std::vector<std::string> { "claude-code" }));
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "enabled:Claude Code", "available:Codex CLI" }));
    // Each list now holds one row, so neither has a divider.
    EXPECT_EQ(view->enabledDividerCount(), 0);
    EXPECT_EQ(view->availableDividerCount(), 0);
    // The agent card is added asynchronously, so the test waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return hasAgentCard("claude-code"); }));
    EnabledAgentRow *row = view->enabledRows()[0];
    // Before any stats arrive, the row shows "Loading..." and hides its dot.
    EXPECT_EQ(row->activityLabel()->text(), "Loading...");
    EXPECT_FALSE(row->dot()->isVisible());
    grab("agent_settings_both");

    // Anywhere over the row brings the remove button to full strength.
    EXPECT_DOUBLE_EQ(row->removeButton()->symbolOpacity(), 0.5);
    // An enter event at the row's corner, away from the button, raises the remove symbol from 0.5
    // to full opacity, and leaving lowers it again.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->isHovering());
    EXPECT_DOUBLE_EQ(row->removeButton()->symbolOpacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_DOUBLE_EQ(row->removeButton()->symbolOpacity(), 0.5);

    // Removing disables the agent, returns it to the available list, hides the empty enabled card
    // and drops the agent card.
    row->removeButton()->click();
    settle();
    EXPECT_TRUE(agents->enabledAgents().empty());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "available:Claude Code", "available:Codex CLI" }));
    EXPECT_FALSE(view->enabledCard()->isVisible());
    EXPECT_FALSE(hasAgentCard("claude-code"));
}

TEST_F(AIAgentSettingsViewTest, AnotherFolderIsBookmarkedAsChosen)
{
    const QString elsewhere = home.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The same chosen folder, which is not the proposed one, answers both pickers.
    picker.answer = elsewhere.toStdString();
    enableThrough("codex");
    enableThrough("claude-code");
    // Agents stay in the order they were enabled, and the bookmark resolves to the chosen folder
    // rather than the proposed one.
    ASSERT_EQ(enabledIds(), (std::vector<std::string> { "codex", "claude-code" }));
    ASSERT_TRUE(agents->enabledAgents()[0].bookmarkData);
    EXPECT_EQ(FileBookmark::resolve(*agents->enabledAgents()[0].bookmarkData).path, elsewhere.toStdString());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "enabled:Codex CLI", "enabled:Claude Code" }));
    // Two enabled rows give one divider; with nothing left to enable, the available card hides,
    // and the empty-state card stays hidden.
    EXPECT_EQ(view->enabledDividerCount(), 1);
    EXPECT_FALSE(view->availableCard()->isVisible());
    EXPECT_FALSE(view->emptyCard()->isVisible());
    grab("agent_settings_enabled");
}

// An agent's log lines from a session in a git project, `secondsAgo` before the clock's time:
// an answer of `input` tokens in the usage log and, `withPrompt`, its prompt in the history.
void writeAgentLog(const QString &claude, const std::string &project, std::chrono::system_clock::time_point now,
                   int secondsAgo, std::int64_t input, bool withPrompt = true)
{
    using namespace std::chrono;
    const auto at = now - seconds(secondsAgo);
    // The usage log takes an ISO UTC stamp, while the history takes epoch milliseconds for the
    // same moment.
    const std::time_t t = system_clock::to_time_t(at);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    // The project directory must exist before the session file can be opened; both files are
    // opened for appending, so repeated calls add lines.
    std::filesystem::create_directories(claude.toStdString() + "/projects/app");
    // The history line ties session s1 to the project path, and the panel gets the checkpoint
    // project from it.
    if (withPrompt)
        std::ofstream(claude.toStdString() + "/history.jsonl", std::ios::app)
            << R"({"display":"x","timestamp":)" << duration_cast<milliseconds>(at.time_since_epoch()).count()
            << R"(,"sessionId":"s1","project":")" << project << "\"}\n";
    std::ofstream(claude.toStdString() + "/projects/app/s1.jsonl", std::ios::app)
        << R"({"type":"assistant","timestamp":")" << stamp
        << R"(","sessionId":"s1","message":{"model":"claude-sonnet-4-20250514","usage":{"input_tokens":)" << input
        << R"(,"output_tokens":2000}}})" << "\n";
}

TEST_F(AIAgentSettingsViewTest, EachEnabledAgentShowsItsCardWithTheProjectsCheckpoints)
{
    test::GitProject project;
    // Midday of today, so the figures of a minute ago are today's.
    clock.current = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + std::chrono::hours(12);
    const QString claude = home.path() + "/.claude";
    // 1,000,000 input tokens at $3 per million plus 2,000 output tokens at $15 per million gives
    // $3.00 + $0.03 = $3.03.
    writeAgentLog(claude, project.path(), clock.current, 60, 1'000'000);
    picker.answer = claude.toStdString();
    enableThrough("claude-code");
    ASSERT_EQ(view->agentCards().size(), 1u);
    AIAgentCardView *card = view->agentCards()[0];
    EXPECT_EQ(card->trackerId(), "claude-code");
    view->resize(560, 900);
    // The agent's figures: 1M input tokens at $3 and 2000 output tokens at $15 a million.
    ASSERT_TRUE(test::waitUntil([&] { return card->visibleTexts().contains("$3.03"); }));
    for (const char *text : { "today", "1.0M", "tokens", "Checkpoints", "No checkpoints yet" })
        EXPECT_TRUE(card->visibleTexts().contains(QString::fromUtf8(text))) << text;
    ASSERT_TRUE(card->checkpointSection());
    EXPECT_EQ(card->checkpointSection()->projectDirectory(), project.path());

    // A checkpoint of the project shows under the agent; restore asks, then restores.
    bool taken = false;
    // The checkpoint is made outside the panel, and its completion callback sets `taken`.
    checkpoints.createCheckpoint("app", project.path(), nullptr, [&](auto) { taken = true; });
    ASSERT_TRUE(test::waitUntil([&] { return taken; }));
    CheckpointSectionView *section = card->checkpointSection();
    ASSERT_TRUE(test::waitUntil([&] { return section->restoreButtons().size() == 1; }));
    grab("agent_settings_card");
    // The file is changed after the checkpoint, and it stays changed while the confirmation is
    // open; it reverts only once Restore is clicked.
    project.write("tracked.txt", "changed\n");
    section->restoreButtons()[0]->click();
    ASSERT_TRUE(section->restoreConfirmation());
    EXPECT_EQ(section->restoreConfirmation()->text(), "Restore Checkpoint?");
    EXPECT_EQ(project.read("tracked.txt"), "changed\n");
    for (QAbstractButton *b : section->restoreConfirmation()->buttons())
        if (b->text() == "Restore")
            b->click();
    ASSERT_TRUE(test::waitUntil([&] { return project.read("tracked.txt") == "first\n"; }));

    // New figures that the row does not show still reach the card, which stays the same one.
    writeAgentLog(claude, project.path(), clock.current, 30, 2'000'000, false);
    agents->refreshUsageStats("claude-code");
    ASSERT_TRUE(test::waitUntil([&] { return card->visibleTexts().contains("$9.06"); }));
    // The refresh updates the existing card and its checkpoint section instead of replacing them.
    EXPECT_EQ(view->agentCards(), std::vector<AIAgentCardView *> { card });
    EXPECT_EQ(card->checkpointSection(), section);

    // Removing the agent through its row also removes its card from the panel.
    view->enabledRows()[0]->removeButton()->click();
    settle();
    EXPECT_TRUE(view->agentCards().empty());
}

// Every tracker counts as installed here, so the manager always lists each agent as enabled or
// available: the empty state is drawn on its own to be looked at.
TEST_F(AIAgentSettingsViewTest, EmptyStateCardLayout)
{
    // The sections are toggled by hand, so only the empty card is showing.
    view->enabledCard()->hide();
    view->availableCard()->hide();
    view->emptyCard()->show();
    QApplication::processEvents();
    const auto texts = view->emptyCard()->findChildren<QLabel *>();
    // The empty card holds exactly two labels: a title and an install hint.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->text(), "No AI Agents Detected");
    EXPECT_EQ(texts[1]->text(), "Install Claude Code, Codex, or other AI CLI tools to track your usage.");
    grab("agent_settings_empty");
}

TEST_F(AIAgentSettingsViewTest, AFolderWithoutBookmarkEnablesNothing)
{
    // The folder does not exist, so no bookmark can be made for it.
    picker.answer = (home.path() + "/missing").toStdString();
    // Stdout is captured before the click so the failure message printed by the view can be
    // checked.
    testing::internal::CaptureStdout();
    enableThrough("claude-code");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("AIAgentSettingsView: Failed to create bookmark: "), std::string::npos) << out;
    // A failed bookmark leaves the agent disabled and both rows still available.
    EXPECT_TRUE(agents->enabledAgents().empty());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "available:Claude Code", "available:Codex CLI" }));
}

} // namespace
