#include "agents/LogFolder.h"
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
