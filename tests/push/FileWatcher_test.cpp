/*
 * Exercises the drop-folder watcher: turning one file's text into a push, creating its folder, and
 * scanning on a worker so that each new or changed .json file becomes one push to the card named
 * after the file. The DropFolder fixture points a FileWatcher at a fresh temporary folder with a
 * 20 ms poll and records every push, answering success only for a fixed list of card ids. Tests
 * write files, start the watcher, and serve the event loop until the expected pushes arrive. The
 * last test starts the whole push server and checks the watcher and the WebSocket side by side.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakePushTarget.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/TempHome.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/FileWatcher.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"
#include "support/EventLoop.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace quillpane;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

void writeFile(const std::string &path, const std::string &content)
{
    // Binary and trunc make the file hold exactly content, replacing earlier bytes; the temporary
    // stream closes at the end of the statement, so the write is complete when the call returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Moves the file's modification time one second past the current one.
void touchForward(const std::string &path)
{
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Fractions are zeroed: the access time keeps its seconds and the modification time moves one
    // second later, so only the time changes while size and contents stay the same.
    const timeval times[2] = { { st.st_atim.tv_sec, 0 }, { st.st_mtim.tv_sec + 1, 0 } };
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

struct DropFolder : ::testing::Test
{
    QTemporaryDir temp;
    std::string dir = temp.path().toStdString() + "/drop";
    // Declared after dir, so dir is already built when the watcher takes it; the folder itself
    // need not exist until start.
    FileWatcher watcher { dir };
    std::vector<PushData> pushes;
    // The ids the callback accepts; any other card gets a failure response, which the watcher
    // prints.
    std::vector<std::string> knownCards { "cpu", "gpu", "mem", "grid" };

    void SetUp() override
    {
        watcher.setPollInterval(20ms);
        // Every push is recorded before the answer is chosen, so refused pushes still appear in
        // pushes.
        watcher.setOnDataReceived([this](const PushData &data) {
            pushes.push_back(data);
            for (const auto &id : knownCards) {
                if (id == data.card)
                    return PushResponse::success(data.card);
            }
            return PushResponse::failure("Card '" + data.card + "' not found. Create it in Quillpane first.");
        });
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    // Serves the event loop a moment, for checks that nothing arrives.
    static void settle() { waitUntil([] { return false; }, 100ms); }
    std::vector<std::string> cardsPushed() const
    {
        std::vector<std::string> out;
        for (const auto &p : pushes)
            out.push_back(p.card);
        return out;
    }
};

} // namespace

TEST(FileWatcherForms, FileContentsBecomePushes)
{
    struct Case
    {
        std::string content;
        std::optional<std::string> card; // nothing: no push
        std::string log;
    };
    // A file with no card key, or an empty one, goes to the card passed in. A columns that is not
    // a number and a title that is not a string are dropped rather than failing the push. A
    // top-level array is an invalid structure, an object with neither value nor items is
    // unrecognized, and bad items or text that isn't JSON fail to parse.
    const std::vector<Case> cases {
        { R"({"value":42})", "cpu", "" },
        { R"({"card":"gpu","value":42})", "gpu", "" },
        { R"({"card":"","value":42})", "cpu", "" },
        { R"({"items":[{"type":"text","value":"a"}],"columns":"two"})", "cpu", "" }, // form B, no columns
        { R"({"value":7,"title":3,"type":"number"})", "cpu", "" }, // form B, title dropped
        { R"([1,2])", std::nullopt, "FileWatcher: Invalid JSON structure in cpu.json\n" },
        { R"({"other":1,"title":5})", std::nullopt, "FileWatcher: Unrecognized format in cpu.json\n" },
        { R"({"items":[{"value":1}]})", std::nullopt, "FileWatcher: Failed to parse cpu.json: " },
        { "not json", std::nullopt, "FileWatcher: Failed to parse cpu.json: " },
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        // Stdout is captured around the call because failures are reported only as printed lines.
        const auto push = FileWatcher::pushFromFile(c.content, "cpu.json", "cpu");
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(push.has_value(), c.card.has_value()) << c.content;
        if (push) {
            EXPECT_EQ(push->card, *c.card) << c.content;
        }
        // Parse failures end with the parser's own message, so only the prefix is compared; the
        // next check still fails if a line appears where none is expected.
        EXPECT_EQ(log.substr(0, c.log.size()), c.log) << c.content;
        EXPECT_EQ(log.empty(), c.log.empty()) << c.content;
    }

    const auto b = FileWatcher::pushFromFile(R"({"items":[{"type":"text","value":"a"}],"columns":"two"})",
                                             "cpu.json", "cpu");
    ASSERT_TRUE(b && b->items);
    EXPECT_EQ(b->items->size(), 1u);
    EXPECT_FALSE(b->columns);

    const auto a = FileWatcher::pushFromFile(
        R"({"value":1,"title":"T","columns":2,"menuBar":true,"notification":{"title":"n","body":"b"}})",
        "cpu.json", "cpu");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, "T");
    EXPECT_EQ(a->columns, 2);
    EXPECT_FALSE(a->notification); // only display fields travel through the drop folder
    EXPECT_FALSE(a->menuBar);
}

TEST(FileWatcherFolder, CreatedFoldersArePrivateAndExistingOnesKeepTheirMode)
{
    QTemporaryDir temp;
    const std::string base = temp.path().toStdString();
    std::string error;
    // Both missing levels are created, and the loop below wants exactly mode 0700 on each.
    ASSERT_TRUE(FileWatcher::createDirectory(base + "/a/b", &error)) << error;
    for (const char *sub : { "/a", "/a/b" }) {
        struct stat st
        {
        };
        ASSERT_EQ(::stat((base + sub).c_str(), &st), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << sub;
    }
    ASSERT_EQ(::mkdir((base + "/open").c_str(), 0755), 0);
    // chmod follows mkdir because mkdir's mode is reduced by the umask; the folder must really be
    // 0755 for the later check to show createDirectory left it alone.
    ASSERT_EQ(::chmod((base + "/open").c_str(), 0755), 0);
    ASSERT_TRUE(FileWatcher::createDirectory(base + "/open", &error));
    struct stat st
    {
    };
    ASSERT_EQ(::stat((base + "/open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    writeFile(base + "/file", "x");
    // A regular file in the path blocks creation, and the error names it; start on the same path
    // fails and leaves the watcher stopped.
    EXPECT_FALSE(FileWatcher::createDirectory(base + "/file/sub", &error));
    EXPECT_NE(error.find("file"), std::string::npos);
    FileWatcher blocked(base + "/file/sub");
    EXPECT_FALSE(blocked.start(&error));
    EXPECT_FALSE(blocked.isRunning());
}

TEST_F(DropFolder, FilesArePushedOnceAfterStartAndAgainForEachChange)
{
    ASSERT_TRUE(FileWatcher::createDirectory(dir, nullptr));
    writeFile(path("cpu.json"), R"({"value":1})");
    writeFile(path("gpu.json"), R"({"value":2})");
    // upper.JSON and mem.json.bak are never pushed: only names ending in lowercase .json count.
    writeFile(path("upper.JSON"), R"({"value":3})");
    writeFile(path("mem.json.bak"), R"({"value":4})");

    std::string error;
    ASSERT_TRUE(watcher.start(&error)) << error;
    EXPECT_TRUE(pushes.empty()); // the first scan is queued, not run inside start
    // Scan order is not fixed, hence the sort; the exact comparison also shows the other two files
    // were ignored.
    ASSERT_TRUE(waitUntil([&] { return pushes.size() >= 2; }));
    auto cards = cardsPushed();
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<std::string> { "cpu", "gpu" }));

    // Unchanged files are not pushed again, however often the folder is scanned.
    for (int i = 0; i < 3; ++i)
        watcher.scan();
    // Scans run on a worker, so the loop is served before counting; checking at once would pass
    // even if duplicate pushes were on their way.
    settle();
    EXPECT_EQ(pushes.size(), 2u);

    // A new file reaches its card; the others stay alone.
    writeFile(path("mem.json"), R"({"value":5})");
    ASSERT_TRUE(waitUntil([&] { return pushes.size() >= 3; }));
    EXPECT_EQ(pushes[2].card, "mem");

    // Rewritten in place right after it was taken (same clock tick at most): pushed again.
    writeFile(path("mem.json"), R"({"value":66})");
    ASSERT_TRUE(waitUntil([&] { return pushes.size() >= 4; }));
    EXPECT_EQ(pushes[3].card, "mem");
    ASSERT_TRUE(pushes[3].value && pushes[3].value->integer());
    // The new value shows the second read saw the rewritten contents, not a repeat of the first
    // push.
    EXPECT_EQ(*pushes[3].value->integer(), 66);

    // Only the modification time moves forward: pushed again, once.
    touchForward(path("cpu.json"));
    ASSERT_TRUE(waitUntil([&] { return pushes.size() >= 5; }));
    EXPECT_EQ(pushes[4].card, "cpu");
    // A further scan after the bump finds nothing new, so the moved time was recorded with that
    // push.
    watcher.scan();
    settle();
    EXPECT_EQ(pushes.size(), 5u);

    // A file that goes and comes back is pushed again. It may come back with the same inode,
    // size and time, so it returns only after a scan has seen it gone: the scan that takes
    // a new file listed the folder after the removal.
    ASSERT_EQ(::unlink(path("gpu.json").c_str()), 0);
    // net.json only serves as a marker: once it is pushed, a scan has listed the folder since
    // gpu.json went, so writing gpu.json again counts as new.
    writeFile(path("net.json"), R"({"value":3})");
    ASSERT_TRUE(waitUntil([&] { return pushes.size() >= 6; }));
    EXPECT_EQ(pushes[5].card, "net");
    writeFile(path("gpu.json"), R"({"value":2})");
    ASSERT_TRUE(waitUntil([&] { return pushes.size() >= 7; }));
    EXPECT_EQ(pushes[6].card, "gpu");

    // After stop, even an explicit scan pushes nothing, though grid is a known card.
    watcher.stop();
    writeFile(path("grid.json"), R"({"value":9})");
    watcher.scan();
    settle();
    EXPECT_EQ(pushes.size(), 7u);
}

// Scans run on a worker: scan() returns before any push, and a file past the size cap is
// skipped with a line naming it and left in place while the others still arrive.
TEST_F(DropFolder, ScansOnAWorkerAndSkipsFilesPastTheCap)
{
    ASSERT_TRUE(FileWatcher::createDirectory(dir, nullptr));
    // Just over 20 MiB, past the 16 MiB cap that the log line names.
    writeFile(path("mem.json"), R"({"value":5,"title":")" + std::string(20 * 1024 * 1024, 'x') + "\"}");
    writeFile(path("cpu.json"), R"({"value":1})");

    testing::internal::CaptureStdout();
    std::string error;
    ASSERT_TRUE(watcher.start(&error)) << error;
    watcher.scan();
    EXPECT_TRUE(pushes.empty()); // the scan is on its way, not done here
    // Waits for the small file, then settles so that the skip line is printed before the capture
    // ends.
    const bool done = waitUntil([&] { return pushes.size() >= 1; });
    settle();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    EXPECT_EQ(cardsPushed(), (std::vector<std::string> { "cpu" }));
    EXPECT_NE(log.find("FileWatcher: Skipping mem.json: larger than 16 MiB\n"), std::string::npos) << log;
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path("mem.json").c_str(), &st), 0);
    // The oversized file is still there at full size: skipping it neither removes nor truncates
    // it.
    EXPECT_GT(st.st_size, 20 * 1024 * 1024);
}

TEST_F(DropFolder, UnsafeOrUnreadableEntriesAreSkippedWithTheirLine)
{
    ASSERT_TRUE(FileWatcher::createDirectory(dir, nullptr));
    writeFile(temp.path().toStdString() + "/outside.json", R"({"value":1})");
    // link.json points outside the drop folder; it is refused as a symlink rather than followed.
    ASSERT_EQ(::symlink((temp.path().toStdString() + "/outside.json").c_str(), path("link.json").c_str()), 0);
    // A folder and a FIFO named like JSON files must be reported as unreadable, not opened as
    // files.
    ASSERT_EQ(::mkdir(path("folder.json").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(path("pipe.json").c_str(), 0600), 0); // no writer: a plain open would hang
    // nocard.json parses but names no known card, so its push reaches the callback and fails with
    // the callback's message.
    writeFile(path("nocard.json"), R"({"value":1})");
    writeFile(path("cpu.json"), R"({"value":1})");

    testing::internal::CaptureStdout();
    std::string error;
    ASSERT_TRUE(watcher.start(&error)) << error;
    const bool done = waitUntil([&] { return pushes.size() >= 2; });
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    auto cards = cardsPushed();
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<std::string> { "cpu", "nocard" }));
    for (const char *line :
         { "FileWatcher: Skipping symlink link.json for security\n",
           "FileWatcher: Failed to read folder.json\n", "FileWatcher: Failed to read pipe.json\n",
           "FileWatcher: Push failed for nocard: Card 'nocard' not found. Create it in "
           "Quillpane first.\n" })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;

    // A failed push is not retried until the file changes.
    testing::internal::CaptureStdout();
    watcher.scan();
    settle();
    // Empty output shows the refused push was neither retried nor logged again.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pushes.size(), 2u);
}

TEST(DropFolderServer, PushServerStartsTheWatcherAndTheWebSocket)
{
    TempHome home;
    FakePushTarget cards;
    cards.ids = { "cpu" };
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    FakeClock clock;
    QTcpServer probe;
    // Listening on port 0 borrows a free port from the system; the listener is closed so the push
    // server can bind that port.
    probe.listen(QHostAddress::LocalHost, 0);
    const std::uint16_t port = probe.serverPort();
    probe.close();

    FakeUserDefaults defaults;
    const std::string drop = home.path().toStdString() + "/chosen/drop";
    // These settings turn the server on at that port, switch off the Unix socket and point the
    // drop folder at a path under the temporary home.
    defaults.setBool("localPushServerEnabled", true);
    defaults.setInteger("localPushHttpPort", port);
    defaults.setBool("localPushUnixSocketEnabled", false);
    defaults.setString("localPushWatchDirectory", drop);
    LocalPushServer server({ defaults, cards, nullptr, claudeSessions, geminiSessions, clock });
    ASSERT_TRUE(FileWatcher::createDirectory(drop, nullptr));
    writeFile(drop + "/cpu.json", R"({"value":3})");

    testing::internal::CaptureStdout();
    server.start();
    const std::string log = testing::internal::GetCapturedStdout();
    // start prints one line per service it brings up; the watcher's line names the folder it
    // watches.
    EXPECT_NE(log.find("  ✓ File watcher on " + drop + "\n"), std::string::npos) << log;
    ASSERT_TRUE(server.fileWatcher() && server.fileWatcher()->isRunning());
    // The file written before start is pushed once through the server's card target and counts in
    // totalPushesReceived.
    ASSERT_TRUE(waitUntil([&] { return cards.pushes.size() == 1; }));
    EXPECT_EQ(server.totalPushesReceived(), 1);

    QWebSocket client;
    std::vector<QString> replies;
    QObject::connect(&client, &QWebSocket::textMessageReceived,
                     [&](const QString &m) { replies.push_back(m); });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    // Two messages on one connection: list answers with the known card ids, and push answers with
    // a status object that begins with ok and the card.
    client.sendTextMessage(R"({"action":"list"})");
    client.sendTextMessage(R"({"action":"push","card":"cpu","value":4})");
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[0], R"({"cards":["cpu"]})");
    EXPECT_TRUE(replies[1].startsWith(R"({"status":"ok","card":"cpu")"));
    // The WebSocket push adds to the same count as the file push, making two.
    EXPECT_TRUE(waitUntil([&] { return server.totalPushesReceived() == 2; }));

    testing::internal::CaptureStdout();
    server.stop();
    testing::internal::GetCapturedStdout();
    // stop drops the watcher itself, so fileWatcher returns null, and closes the client's
    // WebSocket connection.
    EXPECT_FALSE(server.fileWatcher());
    EXPECT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}
