/*
 * Tests two readers. LogLineReader::read reads a byte range of a log in chunks and hands each
 * complete line to a callback. followLog uses a LogFileState kept between calls to read only what
 * is new. Both return an unfinished last line as a tail instead of passing it on, and both take an
 * optional cancel flag.
 */
#include "agents/LogFileState.h"
#include "LogTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillpane;

TEST(LogLineReader, SplitsAtLineFeedsOnlyAcrossChunksAndSkipsOverlongLines)
{
    const LogTree tree;
    // A line across the first chunk boundary, one too long to hold, then a normal line and a tail.
    const std::string across(LogLineReader::kChunkBytes - 3, 'a');
    const std::string overlong(LogLineReader::kMaxLineBytes + 1, 'b');
    const std::string bytes = "x\r\n" + across + "yz\n" + overlong + "\nc\u2028d\u0085e\rf\n\ntail";
    tree.write("log.jsonl", bytes);

    std::vector<std::string> lines;
    const auto result = LogLineReader::read(
        tree.path("log.jsonl"), 0, bytes.size(), [&](std::string_view line) { lines.emplace_back(line); }, nullptr);
    ASSERT_TRUE(result.completed);
    // The overlong line is dropped whole, so four lines reach the callback.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "x\r");
    EXPECT_EQ(lines[1], across + "yz");
    EXPECT_EQ(lines[2], "c\u2028d\u0085e\rf");
    EXPECT_EQ(lines[3], "");
    // consumed stops before the 4 bytes of tail, which has no line feed and is returned apart.
    EXPECT_EQ(result.consumed, bytes.size() - 4);
    EXPECT_EQ(result.tail, "tail");

    // Resuming at a line start reads just the rest; a cancelled read reports it.
    lines.clear();
    // consumed - 1 is the second line feed before tail, so this read yields one empty line and the
    // same tail.
    const auto rest = LogLineReader::read(
        tree.path("log.jsonl"), result.consumed - 1, bytes.size(), [&](std::string_view line) { lines.emplace_back(line); },
        nullptr);
    EXPECT_EQ(lines, std::vector<std::string> { "" });
    EXPECT_EQ(rest.tail, "tail");
    const std::atomic<bool> cancel { true };
    // The flag is already set before the call, so the read stops and reports completed as false.
    EXPECT_FALSE(LogLineReader::read(tree.path("log.jsonl"), 0, bytes.size(), [](std::string_view) {}, &cancel).completed);
}

// Every way a followed log can change since it was last read, and what the caller is told.
TEST(FollowLog, ReadsWhatIsNewAndSaysWhetherItContinuesOrStartsOver)
{
    using Status = LogFollowed::Status;
    struct Case
    {
        const char *name;
        std::function<void(const LogTree &)> change;
        Status status;
        int start; // -1: not called, 0: continues, 1: from the start
        std::vector<std::string> lines;
        std::string tail;
    };
    // In the appended case the kept tail part joins the new bytes to form partial. A rewrite, a
    // replacement or a cut starts over from the first byte. Removal, or a FIFO in the log's place,
    // gives Gone without calling the start callback.
    const std::vector<Case> cases {
        { "unchanged", [](const LogTree &) {}, Status::Unchanged, -1, {}, "" },
        { "appended", [](const LogTree &t) { t.append("log", "ial\nc\nd"); }, Status::Read, 0, { "partial", "c" }, "d" },
        { "rewritten in place and longer", [](const LogTree &t) { t.write("log", "x\ny\npart\nmore\n"); }, Status::Read, 1,
          { "x", "y", "part", "more" }, "" },
        { "replaced", [](const LogTree &t) { t.replace("log", "a\nb\npartial\n"); }, Status::Read, 1,
          { "a", "b", "partial" }, "" },
        { "cut", [](const LogTree &t) { std::filesystem::resize_file(t.path("log"), 2); }, Status::Read, 1, { "a" }, "" },
        { "removed", [](const LogTree &t) { std::filesystem::remove(t.path("log")); }, Status::Gone, -1, {}, "" },
        { "a FIFO in its place", [](const LogTree &t) {
              std::filesystem::remove(t.path("log"));
              ASSERT_EQ(::mkfifo(t.path("log").c_str(), 0600), 0);
          }, Status::Gone, -1, {}, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LogTree tree;
        // Every case starts from 8 bytes: two lines and the unfinished part.
        tree.write("log", "a\nb\npart");
        LogFileState state;
        std::vector<std::string> lines;
        // The first callback records whether followLog continues (0) or starts over (1); start
        // stays -1 when it is not called.
        const auto follow = [&](int *start) {
            return followLog(
                tree.path("log"), state, [start](bool fromStart) { *start = fromStart; },
                [&lines](std::string_view line) { lines.emplace_back(line); }, nullptr);
        };
        int start = -1;
        const LogFollowed first = follow(&start);
        ASSERT_EQ(first.status, Status::Read);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(first.tail, "part");
        // bytesRead counts the tail too: all 8 bytes, though only a and b were passed on.
        EXPECT_EQ(first.bytesRead, 8u);
        c.change(tree);
        lines.clear();
        start = -1;
        const LogFollowed second = follow(&start);
        EXPECT_EQ(second.status, c.status);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(second.tail.value_or(""), c.tail);
        // Whatever happened, a second look finds nothing new.
        start = -1;
        lines.clear();
        const LogFollowed again = follow(&start);
        // A Gone log stays Gone; any other ends Unchanged, with no callback.
        EXPECT_EQ(again.status, c.status == Status::Gone ? Status::Gone : Status::Unchanged);
        EXPECT_EQ(start, -1);
    }
}
