/*
 * Tests FileBookmark: create turns an existing file into bookmark bytes, and resolve turns those
 * bytes back into a path. Resolution follows the path, not the inode, so it survives an editor's
 * rename-save and even deletion. Bytes in any other shape throw BookmarkResolutionError.
 * startAccessing returns false only for a file that exists and cannot be read.
 */
#include "sources/FileBookmark.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quillpane;

namespace {

std::vector<std::uint8_t> bytes(const std::string &text)
{
    return { text.begin(), text.end() };
}

class FileBookmarkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("notes.md").toStdString();
        std::ofstream(path) << "- [ ] one";
    }

    QTemporaryDir dir;
    std::string path;
};

TEST_F(FileBookmarkTest, BookmarkResolvesToItsPathEvenAfterARenameSave)
{
    const auto data = FileBookmark::create(path);
    // ResolvedBookmark is compared as a whole, so the flag is expected to be false both before and
    // after the rename.
    EXPECT_EQ(FileBookmark::resolve(data), (ResolvedBookmark { path, false }));

    // A new inode at the same path, as an editor's rename-save leaves it.
    const std::string temp = path + ".new";
    std::ofstream(temp) << "- [x] one";
    ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
    EXPECT_EQ(FileBookmark::resolve(data), (ResolvedBookmark { path, false }));

    // And when the file is gone it still resolves; the watcher reports the missing file.
    std::remove(path.c_str());
    EXPECT_EQ(FileBookmark::resolve(data).path, path);
}

TEST_F(FileBookmarkTest, ForeignDataDoesNotResolve)
{
    // Each case breaks one expectation: it is not JSON, not an object, has a missing or
    // unsupported version, or has a missing, relative, empty or non-string path.
    const std::vector<std::string> cases {
        "",
        "\x01\x02 binary",
        "[]",
        R"({"path":"/tmp/x"})",
        R"({"version":2,"path":"/tmp/x"})",
        R"({"version":1})",
        R"({"version":1,"path":"relative/x"})",
        R"({"version":1,"path":""})",
        R"({"version":1,"path":42})",
    };
    for (const auto &text : cases)
        EXPECT_THROW(FileBookmark::resolve(bytes(text)), BookmarkResolutionError) << text;
}

TEST_F(FileBookmarkTest, CreationNeedsAnExistingFile)
{
    EXPECT_THROW(FileBookmark::create(dir.filePath("absent").toStdString()), BookmarkCreationError);
    EXPECT_THROW(FileBookmark::create(""), BookmarkCreationError);
}

TEST_F(FileBookmarkTest, AccessIsRefusedOnlyForAnUnreadableFile)
{
    EXPECT_TRUE(FileBookmark::startAccessing(path));
    // A missing file is not refused, because only a readable-permission failure counts.
    EXPECT_TRUE(FileBookmark::startAccessing(dir.filePath("absent").toStdString()));
    // A chmod to 0 does not stop root from reading, so the refusal cannot be observed when running
    // as root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_FALSE(FileBookmark::startAccessing(path));
}

} // namespace
