/*
 * Tests how the agent manager enables, disables, loads and refreshes agent trackers. It runs
 * against a temporary home directory, the card manager and scheduler from CardManagerFixture, and
 * a fake clock. Helpers write files under the home and build history lines timed relative to the
 * fake clock, and agentCards picks out the cards whose source names an agent tracker. History is
 * read in the background, so most checks wait on the event loop. A subclass adds a real git
 * repository to show that a new session leads to a checkpoint through the request callback.
 */
#include "agents/AIAgentManager.h"
#include "agents/CheckpointManager.h"
#include "engine/CardManagerFixture.h"
#include "sources/FileBookmark.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono;

namespace {

class AIAgentManagerTest : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        clock.current += hours(12); // midday, so a minute ago is today
        cards = makeManager();
    }

    // The optional request callback goes straight into the services. Only the at-home test passes
    // one, which creates checkpoints.
    std::unique_ptr<AIAgentManager> makeAgents(AgentHistoryWatcher::CheckpointRequest request = {})
    {
        return std::make_unique<AIAgentManager>(AIAgentManager::Services {
            defaults, *cards, scheduler, clock, "UTC", homePath(), std::move(request) });
    }

    std::string homePath() const { return home.path().toStdString(); }

    void write(const std::string &relative, const std::string &bytes, std::ios::openmode mode = std::ios::trunc)
    {
        const std::filesystem::path file = homePath() + "/" + relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary output plus the given mode: trunc replaces the file's contents, and app appends a
        // line the way a running agent would.
        std::ofstream(file, std::ios::binary | mode) << bytes;
    }

    // A history line `secondsAgo` before the fake clock's time.
    std::string historyLine(const std::string &session, int secondsAgo, const std::string &project = "/w/p")
    {
        // The result is fake-clock milliseconds minus the offset. For example, with the clock at
        // 43,200,000 ms and secondsAgo 60 the timestamp is 43,140,000. The 1000LL keeps the
        // multiplication in 64 bits.
        const auto ms = duration_cast<milliseconds>(clock.now().time_since_epoch()).count() - secondsAgo * 1000LL;
        return R"({"display":"x","timestamp":)" + std::to_string(ms) + R"(,"sessionId":")" + session +
            R"(","project":")" + project + "\"}\n";
    }

    std::vector<const CardConfig *> agentCards() const
    {
        std::vector<const CardConfig *> out;
        for (const CardConfig &c : cards->cardConfigs())
            if (c.source.aiAgentTrackerId())
                out.push_back(&c);
        return out;
    }

    std::unique_ptr<CardManager> cards;
};

// The order detectedAgents reports when no tracker is enabled.
const std::vector<std::string> kBothTrackers { "claude-code", "codex" };

} // namespace

TEST_F(AIAgentManagerTest, FirstStartOffersEveryTrackerAndMakesNothing)
{
    auto agents = makeAgents();
    test::settle();
    EXPECT_TRUE(agents->enabledAgents().empty());
    EXPECT_EQ(agents->detectedAgents(), kBothTrackers);
    EXPECT_TRUE(agentCards().empty());
    // Nothing is written to the defaults until a tracker is enabled.
    EXPECT_FALSE(defaults.contains(AIAgentManager::kInstallationsKey));
}

TEST_F(AIAgentManagerTest, EnablingStoresTheInstallationWatchesAndAddsOneCard)
{
    write(".claude/history.jsonl", historyLine("s1", 60));
    struct Case
    {
        const char *name;
        bool withBookmark;
    };
    for (const Case c : { Case { "with a bookmark", true }, Case { "without", false } }) {
        defaults.remove(AIAgentManager::kInstallationsKey);
        auto agents = makeAgents();
        std::optional<std::vector<std::uint8_t>> bookmark;
        if (c.withBookmark)
            bookmark = FileBookmark::create(homePath() + "/.claude");
        // One enableAgent call stores the installation, starts a watcher and adds a card, all
        // checked below.
        agents->enableAgent("claude-code", bookmark);

        const Json stored = *defaults.value(AIAgentManager::kInstallationsKey);
        ASSERT_TRUE(stored.is_array() && stored.size() == 1) << c.name;
        EXPECT_EQ(stored[0]["trackerId"], "claude-code") << c.name;
        // The directory is stored relative to home with a tilde, while historyFile is the absolute
        // path.
        EXPECT_EQ(stored[0]["directory"], "~/.claude") << c.name;
        EXPECT_EQ(stored[0]["historyFile"], homePath() + "/.claude/history.jsonl") << c.name;
        EXPECT_EQ(stored[0]["isEnabled"], true) << c.name;
        EXPECT_EQ(stored[0].contains("bookmarkData"), c.withBookmark) << c.name;
        EXPECT_EQ(agents->detectedAgents(), std::vector<std::string> { "codex" }) << c.name;
        ASSERT_NE(agents->watcher("claude-code"), nullptr) << c.name;
        // The line is 60 seconds old and SetUp set the clock to midday, so it counts as one of
        // today's messages.
        EXPECT_TRUE(test::waitUntil([&] {
            const AgentMetrics *m = agents->metrics("claude-code");
            return m && m->todayMessageCount == 1;
        })) << c.name;

        const auto made = agentCards();
        ASSERT_EQ(made.size(), 1u) << c.name;
        const CardConfig &card = *made[0];
        EXPECT_EQ(card.name, "Claude Code");
        EXPECT_EQ(*card.source.pushIdentifier(), "ai-claude-code");
        EXPECT_EQ(card.url, "");
        EXPECT_EQ(card.refreshInterval, 60.0);
        EXPECT_EQ(card.authType, AuthType::none);
        EXPECT_TRUE(card.cloudSyncEnabled);
        EXPECT_FALSE(card.hidden || card.defaultMenuBar || card.menuBarSuppressed || card.showInNotch);
        EXPECT_FALSE(card.remoteCardId || card.jsonPathColumns || card.actionAuth);
        EXPECT_TRUE(card.headers.empty() && card.displayRules.empty() && card.jsonPathExtractions.empty());

        // The card goes with the agent, so the next case starts without it.
        agents->disableAgent("claude-code");
        // Purges the card that disabling removed, so it does not carry into the next case.
        cards->purgeDeletedCard();
    }
}

TEST_F(AIAgentManagerTest, UnknownDuplicateAndExistingCardChangeNothing)
{
    write(".claude/history.jsonl", "");
    CardConfig existing = makeCard("Mine", CardSource::push("ai-claude-code"));
    add(*cards, existing);
    auto agents = makeAgents();

    // An unknown tracker id is ignored: nothing is enabled and both trackers are still offered.
    agents->enableAgent("cursor", std::nullopt);
    EXPECT_TRUE(agents->enabledAgents().empty());
    EXPECT_EQ(agents->detectedAgents(), kBothTrackers);

    agents->enableAgent("claude-code", std::nullopt);
    // A second enabling of the same tracker, even with a bookmark, must not write the defaults
    // again. The count taken here has to stay the same.
    const int writes = defaults.writeCount();
    agents->enableAgent("claude-code", FileBookmark::create(homePath()));
    EXPECT_EQ(agents->enabledAgents().size(), 1u);
    EXPECT_FALSE(agents->enabledAgents()[0].bookmarkData) << "the first enabling stands";
    EXPECT_EQ(defaults.writeCount(), writes);
    test::settle();
    // A push card with the agent's push identifier already exists, so no card is added and the
    // user's card keeps its name.
    ASSERT_EQ(agentCards().size(), 1u);
    EXPECT_EQ(agentCards()[0]->name, "Mine");
}

TEST_F(AIAgentManagerTest, DisablingForgetsTheAgentAndItsCardCanBeUndone)
{
    write(".claude/history.jsonl", historyLine("s1", 60));
    write(".claude/projects/p/s1.jsonl", "");
    auto agents = makeAgents();
    agents->enableAgent("claude-code", FileBookmark::create(homePath() + "/.claude"));
    ASSERT_TRUE(test::waitUntil([&] { return agents->metrics("claude-code") != nullptr; }));

    // A usage scan and a reload still under way when the agent goes bring nothing back.
    agents->refreshAll();
    // Disabling right after refreshAll, while that refresh may still be running.
    agents->disableAgent("claude-code");
    EXPECT_EQ(agents->watcher("claude-code"), nullptr);
    EXPECT_EQ(agents->metrics("claude-code"), nullptr);
    EXPECT_TRUE(agents->enabledAgents().empty());
    // The stored list becomes an empty array rather than the key being removed.
    EXPECT_EQ(*defaults.value(AIAgentManager::kInstallationsKey), Json::array());
    EXPECT_EQ(agents->detectedAgents(), kBothTrackers);
    EXPECT_TRUE(agentCards().empty());
    // A full refresh and a history write after disabling bring nothing back.
    write(".claude/history.jsonl", historyLine("s2", 30), std::ios::app);
    agents->refreshAll();
    test::settle();
    EXPECT_EQ(agents->metrics("claude-code"), nullptr);

    // The card removed on disabling comes back through undo with the name it was given.
    ASSERT_TRUE(cards->undoDelete());
    ASSERT_EQ(agentCards().size(), 1u);
    EXPECT_EQ(agentCards()[0]->name, "Claude Code");
}

TEST_F(AIAgentManagerTest, StoredInstallationsLoadStrictly)
{
    const std::string history = homePath() + "/.claude/history.jsonl";
    const Json good = { { "trackerId", "claude-code" }, { "directory", "~/.claude" }, { "historyFile", history },
                        { "isEnabled", true } };
    Json badBookmark = good;
    badBookmark["bookmarkData"] = "not base64!";
    Json noFlag = good;
    noFlag.erase("isEnabled");
    Json unknown = good;
    unknown["trackerId"] = "cursor";
    struct Case
    {
        const char *name;
        Json stored;
        std::vector<std::string> enabled;
        std::vector<std::string> detected;
    };
    // A bookmark that is not valid base64 is dropped but its entry still loads. An entry without
    // isEnabled is skipped. An unknown tracker id stays enabled but gets no watcher and is not
    // detected. A value that is not an array of objects, or is a string holding "[]", discards
    // every entry, the good one included.
    const std::vector<Case> cases {
        { "bad bookmark loads without one", Json::array({ badBookmark }), { "claude-code" }, { "codex" } },
        { "no isEnabled is skipped", Json::array({ noFlag }), {}, kBothTrackers },
        { "unknown tracker stays", Json::array({ unknown, good }), { "cursor", "claude-code" }, { "codex" } },
        { "not an array", Json::object({ { "a", 1 } }), {}, kBothTrackers },
        { "an element not an object", Json::array({ good, 3 }), {}, kBothTrackers },
        { "text", "[]", {}, kBothTrackers },
    };
    for (const Case &c : cases) {
        defaults.setValue(AIAgentManager::kInstallationsKey, c.stored);
        auto agents = makeAgents();
        std::vector<std::string> enabled;
        for (const AgentInstallation &i : agents->enabledAgents()) {
            enabled.push_back(i.trackerId);
            // No case keeps a bookmark: `good` has none, and the invalid one is dropped.
            EXPECT_FALSE(i.bookmarkData) << c.name;
        }
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(agents->detectedAgents(), c.detected) << c.name;
        EXPECT_EQ(agents->watcher("cursor"), nullptr) << c.name;
    }
}

TEST_F(AIAgentManagerTest, TheRefreshTimerRereadsEveryMinute)
{
    write(".claude/history.jsonl", historyLine("s1", 60));
    auto agents = makeAgents();
    agents->enableAgent("claude-code", std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return agents->metrics("claude-code") != nullptr; }));
    // Renamed over: no event, only the full refresh reads it.
    write(".claude/new.jsonl", historyLine("s1", 60) + historyLine("s2", 30));
    std::filesystem::rename(homePath() + "/.claude/new.jsonl", homePath() + "/.claude/history.jsonl");
    // Advancing the scheduler by the refresh interval fires the periodic full reread, which finds
    // the second line.
    scheduler.advance(AIAgentManager::kRefreshInterval);
    EXPECT_TRUE(test::waitUntil([&] { return agents->metrics("claude-code")->todayMessageCount == 2; }));
}

// A temporary home with a small ~/.claude and a real git repository as a session's project.
class AIAgentManagerAtHome : public AIAgentManagerTest
{
protected:
    void SetUp() override
    {
        AIAgentManagerTest::SetUp();
        // A fixed author and committer lets git commit run in a home that has no user
        // configuration.
        for (const auto &[name, value] :
             { std::pair { "GIT_AUTHOR_NAME", "A" }, { "GIT_AUTHOR_EMAIL", "a@example.com" },
               { "GIT_COMMITTER_NAME", "A" }, { "GIT_COMMITTER_EMAIL", "a@example.com" } })
            home.set(name, value);
        // Points TMPDIR inside the temporary home, creating that directory on the next line.
        home.set("TMPDIR", home.path() + "/tmp");
        QDir(home.path()).mkpath("tmp");
        repo = homePath() + "/work/app";
        write("work/app/main.c", "int main(void) { return 0; }\n");
        git({ "init", "-q" });
        git({ "add", "." });
        git({ "commit", "-q", "-m", "initial" });
        // From here on the fake clock starts at the real current time instead of the fixture's
        // midday.
        clock.current = system_clock::now();
    }
    void TearDown() override
    {
        // Unsets every variable SetUp set, so later tests do not inherit them.
        for (const char *name : { "GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL",
                                  "TMPDIR" })
            qunsetenv(name);
    }

    std::string git(const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(repo));
        // Runs git in the repository. A run longer than 60 seconds or a non-zero exit fails the
        // test, with stderr in the message.
        process.start("/usr/bin/git", arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // Trimmed stdout, so an empty ref list compares equal to "".
        return process.readAllStandardOutput().trimmed().toStdString();
    }

    std::string usageLine(std::int64_t input)
    {
        // A UTC stamp with whole seconds, five minutes before the fake clock's time.
        const std::time_t now = system_clock::to_time_t(clock.now() - minutes(5));
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
        // One assistant entry for session s1 with the given input tokens and 10 output tokens.
        return R"({"type":"assistant","timestamp":")" + std::string(stamp) +
            R"(","sessionId":"s1","message":{"model":"claude-sonnet-4-20250514","usage":{"input_tokens":)" +
            std::to_string(input) + R"(,"output_tokens":10}}})" "\n";
    }

    std::string repo;
};

TEST_F(AIAgentManagerAtHome, EnablingShowsTodayAndANewSessionTakesACheckpoint)
{
    // Two messages from session s1, both in the repository.
    write(".claude/history.jsonl", historyLine("s1", 120, repo) + historyLine("s1", 90, repo));
    write(".claude/projects/-work-app/s1.jsonl", usageLine(1000) + usageLine(500));
    CheckpointManager checkpoints(clock);
    auto agents = makeAgents([&](const std::string &name, const std::string &path) {
        checkpoints.createCheckpoint(name, path);
    });
    agents->enableAgent("claude-code", FileBookmark::create(homePath() + "/.claude"));

    ASSERT_TRUE(test::waitUntil([&] {
        const AgentMetrics *m = agents->metrics("claude-code");
        return m && m->todayMessageCount == 2 && m->totalUsage.inputTokens == 1500;
    }));
    // The two usage lines give 1000 + 500 = 1500 input tokens and 10 + 10 = 20 output tokens.
    const AgentMetrics before = *agents->metrics("claude-code");
    EXPECT_EQ(before.todaySessionCount, 1);
    EXPECT_EQ(before.todayUsage.inputTokens, 1500);
    EXPECT_EQ(before.todayUsage.outputTokens, 20);
    EXPECT_GT(before.totalUsage.totalCost, 0.0);
    EXPECT_EQ(before.currentProject, repo);
    // No snapshot refs exist before a second session appears.
    EXPECT_EQ(git({ "for-each-ref", "refs/Quillpane-snapshots/" }), "");

    // An appended line from new session s2 raises today's count to 3 and should lead to a
    // checkpoint of the repository.
    write(".claude/history.jsonl", historyLine("s2", 10, repo), std::ios::app);
    ASSERT_TRUE(test::waitUntil([&] { return agents->metrics("claude-code")->todayMessageCount == 3; }));
    EXPECT_EQ(agents->metrics("claude-code")->totalUsage.inputTokens, 1500) << "usage stays across the update";
    EXPECT_EQ(agents->metrics("claude-code")->currentSessionId, "s2");
    ASSERT_TRUE(test::waitUntil([&] { return !git({ "for-each-ref", "refs/Quillpane-snapshots/app/" }).empty(); },
                                seconds(20)));
    const std::string refs = git({ "for-each-ref", "--format=%(refname)", "refs/Quillpane-snapshots/" });
    // The trimmed output has no newline, which means exactly one snapshot ref.
    EXPECT_EQ(std::count(refs.begin(), refs.end(), '\n'), 0) << refs;
    EXPECT_TRUE(refs.starts_with("refs/Quillpane-snapshots/app/")) << refs;
}
