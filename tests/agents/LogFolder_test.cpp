#include "agents/LogFolder.h"
#include "agents/LogRecords.h"
#include "LogTree.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quillpane;

// A listing kept between scans must never hide a change: a file added right after a listing
// (within the file system's clock granularity), a rename once the folder is old enough to be
// trusted, and a symbolic link whose target changes while its folder does not.
TEST(LogListings, SeesEveryChangeToAFolderListedBefore)
{
    const LogTree tree;
    tree.write("d/b.jsonl", "");
    tree.write("d/.hidden.jsonl", "");
    tree.write("d/sub/x.jsonl", "");
    tree.write("t/y.jsonl", "");
    std::filesystem::create_directory_symlink(tree.path("t"), tree.path("d/link"));
    LogListings listings;
    const std::optional<LogFolder> folder = LogFolder::open(tree.path("d"));
    ASSERT_TRUE(folder);
    const auto names = [&](bool hidden) {
        std::vector<std::string> out;
        const std::vector<LogFolder::Entry> *entries = listings.entries(*folder, hidden);
        EXPECT_TRUE(entries);
        for (const LogFolder::Entry &entry : entries ? *entries : std::vector<LogFolder::Entry> {})
            out.push_back(entry.name + (entry.directory ? "/" : entry.regular ? "" : "?"));
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(false), (Names { "b.jsonl", "link/", "sub/" }));
    EXPECT_EQ(names(true), (Names { ".hidden.jsonl", "b.jsonl", "link/", "sub/" }));
    tree.write("d/a.jsonl", "");
    EXPECT_EQ(names(false), (Names { "a.jsonl", "b.jsonl", "link/", "sub/" }));

    // Old enough now to be kept; the next change is seen all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(names(false), (Names { "a.jsonl", "b.jsonl", "link/", "sub/" }));
    EXPECT_EQ(names(false), (Names { "a.jsonl", "b.jsonl", "link/", "sub/" }));
    std::filesystem::rename(tree.path("d/a.jsonl"), tree.path("d/c.jsonl"));
    EXPECT_EQ(names(false), (Names { "b.jsonl", "c.jsonl", "link/", "sub/" }));

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(names(false), (Names { "b.jsonl", "c.jsonl", "link/", "sub/" }));
    std::filesystem::remove_all(tree.path("t"));
    tree.write("t", "");
    EXPECT_EQ(names(false), (Names { "b.jsonl", "c.jsonl", "link", "sub/" }));
    std::filesystem::remove(tree.path("t"));
    EXPECT_EQ(names(false), (Names { "b.jsonl", "c.jsonl", "link?", "sub/" }));
}

// A record is found again by the number left on a kept entry, but only while that number is
// still the same log's: a number handed on to another log must not be taken for it.
TEST(LogRecords, KnowsALogAgainByItsEntryAndNeverByANumberHandedOn)
{
    const LogTree tree;
    tree.write("a/x.jsonl", "");
    tree.write("b/y.jsonl", "");
    const std::optional<LogFolder> a = LogFolder::open(tree.path("a"));
    const std::optional<LogFolder> b = LogFolder::open(tree.path("b"));
    ASSERT_TRUE(a && b);
    LogFolder::Entry x { "x.jsonl", false, true, false };
    LogFolder::Entry y { "y.jsonl", false, true, false };
    LogRecords<int> records;
    records.beginListing();
    const auto [xId, xAdded] = records.list(*a, x);
    EXPECT_TRUE(xAdded);
    records[xId] = 7;
    EXPECT_EQ(records.path(xId), tree.path("a/x.jsonl"));

    // Listed again through the same entry: the same record.
    records.beginListing();
    EXPECT_EQ(records.list(*a, x), std::make_pair(xId, false));
    EXPECT_EQ(records[xId], 7);

    // x is not listed this time: it goes, and its number goes to y, listed next.
    records.beginListing();
    std::vector<int> dropped;
    records.sweep([&dropped](int value) { dropped.push_back(value); });
    EXPECT_EQ(dropped, std::vector<int> { 7 });
    records.beginListing();
    const auto [yId, yAdded] = records.list(*b, y);
    EXPECT_TRUE(yAdded);
    EXPECT_EQ(yId, xId);
    // x's old entry still carries that number: x is a new log all the same.
    const auto [again, added] = records.list(*a, x);
    EXPECT_TRUE(added);
    EXPECT_NE(again, yId);
    EXPECT_EQ(records.path(again), tree.path("a/x.jsonl"));
    EXPECT_EQ(records.path(yId), tree.path("b/y.jsonl"));
    EXPECT_EQ(records.size(), 2u);
}
