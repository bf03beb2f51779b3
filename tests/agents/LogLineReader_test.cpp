#include "agents/LogFileState.h"
#include "LogTree.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "x\r");
    EXPECT_EQ(lines[1], across + "yz");
    EXPECT_EQ(lines[2], "c\u2028d\u0085e\rf");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(result.consumed, bytes.size() - 4);
    EXPECT_EQ(result.tail, "tail");

    // Resuming at a line start reads just the rest; a cancelled read reports it.
    lines.clear();
    const auto rest = LogLineReader::read(
        tree.path("log.jsonl"), result.consumed - 1, bytes.size(), [&](std::string_view line) { lines.emplace_back(line); },
        nullptr);
    EXPECT_EQ(lines, std::vector<std::string> { "" });
    EXPECT_EQ(rest.tail, "tail");
    const std::atomic<bool> cancel { true };
    EXPECT_FALSE(LogLineReader::read(tree.path("log.jsonl"), 0, bytes.size(), [](std::string_view) {}, &cancel).completed);
}
