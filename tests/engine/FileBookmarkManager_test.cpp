/*
 * Tests FileBookmarkManager with a fake file picker and a temporary folder holding one note file.
 * Picking a file returns its path with bookmark data that resolves back to that path. Refreshing a
 * bookmark reopens the picker at the old file's folder and name, and waits for the answer.
 * Creating a folder bookmark fails for a missing or unreadable folder. Cancels, missing pickers
 * and failures all yield no value, with a log line on standard output where shown.
 */
#include "engine/FileBookmarkManager.h"

#include "fakes/FakeFilePicker.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fstream>
#include <string>
#include <vector>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace quillpane;

namespace {

class FileBookmarkManagerTest : public ::testing::Test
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
    FakeFilePicker picker;
    // Declared after picker, so the pointer it gets refers to an already constructed fake, and the
    // manager is destroyed before it.
    FileBookmarkManager manager { &picker };
};

TEST_F(FileBookmarkManagerTest, PickFileGivesThePathAndItsBookmark)
{
    std::vector<std::optional<PickedFile>> results;
    // Each pickFileAsync call appends one entry. The index checks right after each call show the
    // callback has run before the call returns.
    auto collect = [&](std::optional<PickedFile> picked) {
        results.push_back(std::move(picked));
    };

    picker.answer = path;
    manager.pickFileAsync(collect);
    ASSERT_EQ(picker.shown.size(), 1u);
    EXPECT_EQ(picker.shown[0].message, "Select a file to watch");
    EXPECT_EQ(picker.shown[0].prompt, "Select");
    ASSERT_TRUE(results.at(0).has_value());
    EXPECT_EQ(results[0]->path, path);
    EXPECT_EQ(FileBookmark::resolve(results[0]->bookmarkData).path, path);

    picker.answer.reset(); // cancelled
    manager.pickFileAsync(collect);
    EXPECT_FALSE(results.at(1).has_value());

    picker.answer = dir.filePath("vanished").toStdString(); // no bookmark can be made
    testing::internal::CaptureStdout();
    manager.pickFileAsync(collect);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(results.at(2).has_value());
    // rfind at position 0 checks only that the log starts with this prefix, because the rest of
    // the message is not fixed here.
    EXPECT_EQ(log.rfind("FileBookmarkManager: Failed to create bookmark: ", 0), 0u) << log;

    manager.setFilePicker(nullptr); // no panel yet: as if cancelled
    manager.pickFileAsync(collect);
    EXPECT_FALSE(results.at(3).has_value());
}

TEST_F(FileBookmarkManagerTest, RefreshWaitsForThePanelAndStartsInTheFilesFolder)
{
    const std::string other = dir.filePath("other.md").toStdString();
    std::ofstream(other) << "x";
    picker.answer = other;
    // With later set, the fake answers after the panel is shown. A value still comes back, so
    // refreshBookmark waits for that answer.
    picker.later = true;

    testing::internal::CaptureStdout();
    const auto data = manager.refreshBookmark(path);
    const std::string log = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(FileBookmark::resolve(*data).path, other);
    ASSERT_EQ(picker.shown.size(), 1u);
    EXPECT_EQ(picker.shown[0].message, "Re-select the file to restore access");
    EXPECT_EQ(picker.shown[0].prompt, "Select");
    // The panel starts in the folder of the old file and proposes its file name.
    EXPECT_EQ(picker.shown[0].directory, dir.path().toStdString());
    EXPECT_EQ(picker.shown[0].fileName, "notes.md");
    EXPECT_EQ(log,
              "FileBookmarkManager: refreshBookmark called with path: '" + path + "'\n" +
                  "FileBookmarkManager: directoryURL: " + dir.path().toStdString() + ", exists: true\n");
}

TEST_F(FileBookmarkManagerTest, RefreshWithAMissingFolderOrACancelGivesNothing)
{
    const std::string gone = dir.filePath("gone/notes.md").toStdString();
    picker.later = true;
    testing::internal::CaptureStdout();
    // The picker is given no answer here, so nothing comes back.
    EXPECT_FALSE(manager.refreshBookmark(gone).has_value());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("FileBookmarkManager: directoryURL: " + dir.filePath("gone").toStdString() +
                       ", exists: false\n"),
              std::string::npos)
        << log;
    ASSERT_EQ(picker.shown.size(), 1u);
    // A folder that does not exist is not offered as the start directory, though the file name
    // still is.
    EXPECT_FALSE(picker.shown[0].directory.has_value());
    EXPECT_EQ(picker.shown[0].fileName, "notes.md");

    manager.setFilePicker(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.refreshBookmark(path).has_value());
    // The capture is read only to end it. Its text is not checked.
    testing::internal::GetCapturedStdout();
}

// Permission checks as an ordinary user even when the tests run as root (file access only, this
// thread only).
class AsOrdinaryUser
{
public:
    // The file-system ids are switched only when the effective user is root. The effective uid
    // itself stays 0, which is what lets the destructor switch them back.
    AsOrdinaryUser()
        : m_root(::geteuid() == 0)
    {
        if (m_root) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
    }
    ~AsOrdinaryUser()
    {
        // Restores in reverse order: user first, then group.
        if (m_root) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

private:
    bool m_root;
};

TEST_F(FileBookmarkManagerTest, FolderBookmarkNeedsAReadableFolder)
{
    const QString folder = dir.filePath("agent");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::vector<std::uint8_t> data = FileBookmarkManager::createBookmark(folder.toStdString());
    EXPECT_EQ(FileBookmark::resolve(data).path, folder.toStdString());

    EXPECT_THROW(FileBookmarkManager::createBookmark(dir.filePath("missing").toStdString()), BookmarkCreationError);

    // The folder loses every permission bit, the owner's included.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions()));
    // The folder itself is found; only its entries are closed.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The parent is made searchable by others, so an ordinary user can still reach the folder's
    // own entry.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), open));
    {
        AsOrdinaryUser user;
        // The folder exists but its entries cannot be read, so bookmark creation throws.
        EXPECT_THROW(FileBookmarkManager::createBookmark(folder.toStdString()), BookmarkCreationError);
    }
    // Owner access is restored so the temporary folder can be removed after the test.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
