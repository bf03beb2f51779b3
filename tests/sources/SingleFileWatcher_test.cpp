/*
 * Tests SingleFileWatcher, which reads one file off the owning thread and passes each result to
 * onFileChanged through the event loop. Each result is either text or a FileWatchError. The
 * fixture writes card.txt into a temporary directory, builds watchers with short timings, records
 * every delivery and waits with waitUntil. The cases cover start and stop, errors at start,
 * in-place and rename saves with unchanged modification times, and deletion and return of the
 * file. They also cover polling by hand and by timer, special and oversized files, and a callback
 * that stops its watcher.
 */
#include "support/EventLoop.h"
#include "sources/FileBookmark.h"
#include "sources/SingleFileWatcher.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace quillpane;
using quillpane::test::waitUntil;

namespace {

void writeFile(const std::string &path, const std::string &text)
{
    // Truncates and rewrites in place, so the path keeps naming the same file, unlike renameSave.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The way many editors save: a new file renamed over the old one.
void renameSave(const std::string &path, const std::string &text)
{
    const std::string temp = path + ".tmp";
    writeFile(temp, text);
    // rename replaces the target in one step, so the watched path now names a different file.
    ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
}

void setModificationTime(const std::string &path, const timespec &time)
{
    // Sets the access and modification times to the same value; flag 0 follows symlinks.
    const timespec times[2] = { time, time };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec modificationTimeOf(const std::string &path)
{
    // Zero-initialised, so a failed stat yields a zero time rather than garbage.
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    // st_mtim carries nanoseconds, so "same time" below means equal to the nanosecond.
    return info.st_mtim;
}

class SingleFileWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every test starts with card.txt holding "first".
        path = dir.filePath("card.txt").toStdString();
        writeFile(path, "first");
    }

    std::unique_ptr<SingleFileWatcher>
    makeWatcher(std::optional<std::vector<std::uint8_t>> bookmark = std::nullopt)
    {
        // The first interval drives the poll timer, and the second drives the reopen that restores
        // file events. The hand-driven tests below show this by setting either one to an hour.
        auto watcher = std::make_unique<SingleFileWatcher>(
            path, std::move(bookmark),
            SingleFileWatcher::Timing { std::chrono::milliseconds(40), std::chrono::milliseconds(20) });
        // Every result is appended, so tests can count deliveries and check their order.
        watcher->onFileChanged = [this](const FileWatchResult &result) {
            deliveries.push_back(result);
        };
        return watcher;
    }

    // Starts the watcher and waits for the first delivery, read on the worker.
    void startAndWait(SingleFileWatcher &watcher)
    {
        // Counts from the current size, so a later start waits for a delivery beyond those already
        // seen.
        const std::size_t before = deliveries.size();
        watcher.start();
        ASSERT_TRUE(waitUntil([&] { return deliveries.size() > before; }));
    }
    // Serves the event loop a moment, for checks that nothing arrives.
    static void settle() { waitUntil([] { return false; }, std::chrono::milliseconds(100)); }

    // True only when the latest delivery is text equal to the given contents.
    bool lastIs(const std::string &text) const
    {
        return !deliveries.empty() && std::holds_alternative<std::string>(deliveries.back()) &&
            std::get<std::string>(deliveries.back()) == text;
    }
    // Counts errors across all deliveries, not only the latest.
    int errorCount() const
    {
        int count = 0;
        for (const auto &d : deliveries)
            count += std::holds_alternative<FileWatchError>(d) ? 1 : 0;
        return count;
    }

    QTemporaryDir dir;
    std::string path;
    std::vector<FileWatchResult> deliveries;
};

TEST(FileWatchErrorTest, MessagesAndEquality)
{
    const std::vector<std::pair<FileWatchError, std::string>> cases {
        { FileWatchError::readFailed("Is a directory"), "Read failed: Is a directory" },
        { FileWatchError::bookmarkResolutionFailed(), "Cannot access file - bookmark invalid" },
        { FileWatchError::bookmarkStale(), "File access expired - please re-select the file" },
        { FileWatchError::fileNotFound(), "File not found" },
        { FileWatchError::accessDenied(), "Access denied - please re-select the file" },
    };
    for (const auto &[error, message] : cases)
        EXPECT_EQ(error.message(), message);
    // Read failures compare their detail text as well as their kind.
    EXPECT_EQ(FileWatchError::readFailed("x"), FileWatchError::readFailed("x"));
    EXPECT_FALSE(FileWatchError::readFailed("x") == FileWatchError::readFailed("y"));
    EXPECT_FALSE(FileWatchError::fileNotFound() == FileWatchError::accessDenied());
    // bookmarkStale and accessDenied ask for re-selection; fileNotFound does not.
    EXPECT_TRUE(FileWatchError::bookmarkStale().needsReauthorization());
    EXPECT_TRUE(FileWatchError::accessDenied().needsReauthorization());
    EXPECT_FALSE(FileWatchError::fileNotFound().needsReauthorization());
}

TEST_F(SingleFileWatcherTest, StartDeliversAndIsIdempotent)
{
    auto watcher = makeWatcher();
    watcher->stop(); // never started: nothing happens
    startAndWait(*watcher);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(lastIs("first"));
    EXPECT_TRUE(watcher->isWatching());
    // A second start while watching delivers nothing new.
    watcher->start();
    settle();
    EXPECT_EQ(deliveries.size(), 1u);
    watcher->stop();
    EXPECT_FALSE(watcher->isWatching());
}

TEST_F(SingleFileWatcherTest, StartFailuresHoldNothing)
{
    {
        // Without a bookmark, start on a missing path throws fileNotFound at once instead of
        // delivering it.
        SingleFileWatcher watcher(dir.filePath("missing.txt").toStdString(), std::nullopt);
        try {
            watcher.start();
            FAIL() << "no error";
        } catch (const FileWatchError &error) {
            EXPECT_EQ(error, FileWatchError::fileNotFound());
            EXPECT_STREQ(error.what(), "File not found");
        }
        EXPECT_FALSE(watcher.isWatching());
    }
    // Bytes that do not resolve as a bookmark give bookmarkResolutionFailed. A valid bookmark
    // whose file is removed below gives fileNotFound.
    const std::string garbage = "not a bookmark";
    const std::vector<std::pair<std::vector<std::uint8_t>, FileWatchError>> cases {
        { { garbage.begin(), garbage.end() }, FileWatchError::bookmarkResolutionFailed() },
        { FileBookmark::create(path), FileWatchError::fileNotFound() }, // file removed below
    };
    std::remove(path.c_str());
    for (const auto &[bookmark, expected] : cases) {
        SingleFileWatcher watcher(path, bookmark);
        try {
            watcher.start();
            ADD_FAILURE() << "no error for " << expected.message();
        } catch (const FileWatchError &error) {
            EXPECT_EQ(error, expected);
        }
        EXPECT_FALSE(watcher.isWatching());
        // A failed start leaves neither a resolved path nor file events behind.
        EXPECT_FALSE(watcher.resolvedPath().has_value());
        EXPECT_FALSE(watcher.hasFileEvents());
    }
}

TEST_F(SingleFileWatcherTest, FollowsInPlaceWritesIncludingWritesWithinOneClockTick)
{
    auto watcher = makeWatcher();
    startAndWait(*watcher);
    writeFile(path, "second");
    ASSERT_TRUE(waitUntil([&] { return lastIs("second"); }));

    // Two writes that share one modification time: the later contents still arrive.
    const timespec shared = modificationTimeOf(path);
    writeFile(path, "third");
    // Restoring the earlier time shows that the change is caught without a newer modification
    // time.
    setModificationTime(path, shared);
    ASSERT_TRUE(waitUntil([&] { return lastIs("third"); }));
    EXPECT_EQ(errorCount(), 0);
}

TEST_F(SingleFileWatcherTest, AttributeOnlyChangeDeliversNothing)
{
    auto watcher = makeWatcher();
    startAndWait(*watcher);
    // A permission change alone must produce no delivery.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Events arrive in order, so once the write is seen the chmod has been handled too.
    writeFile(path, "after chmod");
    ASSERT_TRUE(waitUntil([&] { return lastIs("after chmod"); }));
    // Only the initial read and the later write arrived; the chmod added nothing.
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_TRUE(std::get<std::string>(deliveries[0]) == "first");
}

TEST_F(SingleFileWatcherTest, FollowsRenameSavesWithEqualTimesAndAcrossRestart)
{
    // With a bookmark, resolvedPath reports the path found at start.
    auto watcher = makeWatcher(FileBookmark::create(path));
    startAndWait(*watcher);
    EXPECT_EQ(watcher->resolvedPath(), path);
    const timespec original = modificationTimeOf(path);

    renameSave(path, "renamed in");
    setModificationTime(path, original); // the new file is not newer than the old one
    // Also waiting for hasFileEvents makes sure the watcher is back on file events for the
    // replaced file before the next write.
    ASSERT_TRUE(waitUntil([&] { return lastIs("renamed in") && watcher->hasFileEvents(); }));
    EXPECT_EQ(watcher->resolvedPath(), path);

    // The new file is the one now watched.
    writeFile(path, "edited after rename");
    ASSERT_TRUE(waitUntil([&] { return lastIs("edited after rename"); }));

    watcher->stop();
    // Stopping clears the resolved path.
    EXPECT_FALSE(watcher->resolvedPath().has_value());
    watcher->start();
    settle();
    // After the restart, the last text is still the edited one.
    EXPECT_TRUE(lastIs("edited after rename"));
    renameSave(path, "after restart");
    ASSERT_TRUE(waitUntil([&] { return lastIs("after restart") && watcher->hasFileEvents(); }));
    writeFile(path, "and again");
    ASSERT_TRUE(waitUntil([&] { return lastIs("and again"); }));
    EXPECT_EQ(errorCount(), 0);
}

TEST_F(SingleFileWatcherTest, DeletionReportsAccessDeniedOnceThenFollowsTheNewFile)
{
    auto watcher = makeWatcher();
    startAndWait(*watcher);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // Deleting the file gives exactly one error, and the watcher keeps running without file
    // events.
    ASSERT_TRUE(waitUntil([&] { return errorCount() == 1; }));
    EXPECT_EQ(std::get<FileWatchError>(deliveries.back()), FileWatchError::accessDenied());
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_FALSE(watcher->hasFileEvents());

    // Recreating the file at the path brings back both the text and file events, with no further
    // error.
    writeFile(path, "back again");
    ASSERT_TRUE(waitUntil([&] { return lastIs("back again") && watcher->hasFileEvents(); }));
    EXPECT_EQ(errorCount(), 1);
    writeFile(path, "edited");
    ASSERT_TRUE(waitUntil([&] { return lastIs("edited"); }));
}

TEST_F(SingleFileWatcherTest, PollDeliversOnlyNewerFiles)
{
    // Driven by hand: no poll timer within the test and no file events (the reopen that
    // would restore them never comes), so only the calls below see the change.
    auto watcher = std::make_unique<SingleFileWatcher>(
        path, std::nullopt, SingleFileWatcher::Timing { std::chrono::hours(1), std::chrono::hours(1) });
    watcher->onFileChanged = [this](const FileWatchResult &result) {
        deliveries.push_back(result);
    };
    startAndWait(*watcher);
    // After this reopen the watcher has no file events, as the next test asserts, so only the
    // manual calls reach the file.
    watcher->reopenFile();
    timespec time = modificationTimeOf(path);
    writeFile(path, "same time");
    setModificationTime(path, time);
    // The contents changed but the modification time did not, so the poll delivers nothing.
    watcher->pollForChanges();
    settle();
    EXPECT_EQ(deliveries.size(), 1u);

    // Moving the time 5 s forward makes the file newer, and the next poll reads it.
    time.tv_sec += 5;
    setModificationTime(path, time);
    watcher->pollForChanges();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2u; }));
    EXPECT_TRUE(lastIs("same time"));
    watcher->checkForChanges(); // nothing newer
    settle();
    EXPECT_EQ(deliveries.size(), 2u);
    watcher->clearLastModifiedTime(); // a forced re-read
    watcher->checkForChanges();
    // A third delivery shows the unchanged file was read again.
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 3u; }));
}

TEST_F(SingleFileWatcherTest, PollTimerCatchesChangesWithoutFileEvents)
{
    // A reopen that never comes back leaves the poll as the only source of changes.
    auto watcher = std::make_unique<SingleFileWatcher>(
        path, std::nullopt,
        SingleFileWatcher::Timing { std::chrono::milliseconds(40), std::chrono::hours(1) });
    watcher->onFileChanged = [this](const FileWatchResult &result) {
        deliveries.push_back(result);
    };
    startAndWait(*watcher);
    watcher->reopenFile();
    ASSERT_FALSE(watcher->hasFileEvents());
    timespec time = modificationTimeOf(path);
    // 5 s ahead, so the poll sees a newer file even on a coarse clock.
    time.tv_sec += 5;
    writeFile(path, "polled");
    setModificationTime(path, time);
    ASSERT_TRUE(waitUntil([&] { return lastIs("polled"); }));
}

TEST_F(SingleFileWatcherTest, UnreadableTargetIsDeliveredAsReadFailed)
{
    const std::string folder = dir.filePath("folder").toStdString();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A directory as the watched target.
    SingleFileWatcher watcher(folder, std::nullopt);
    watcher.onFileChanged = [this](const FileWatchResult &result) {
        deliveries.push_back(result);
    };
    startAndWait(watcher);
    ASSERT_EQ(deliveries.size(), 1u);
    // Start succeeds on a directory, and the read error arrives as a delivery, not as an
    // exception.
    EXPECT_EQ(std::get<FileWatchError>(deliveries[0]), FileWatchError::readFailed("Is a directory"));
}

// Only regular files are read, never blocking: a FIFO with no writer, a device without end
// and a file past the size cap each give the card a read failure, and the loop keeps running.
TEST_F(SingleFileWatcherTest, SpecialAndHugeFilesGiveReadFailures)
{
    const std::string fifo = dir.filePath("fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.filePath("big.json").toStdString();
    {
        std::ofstream out(big, std::ios::binary);
        // One byte over the size cap.
        out << std::string(SingleFileWatcher::kMaxFileSize + 1, 'x');
    }
    const std::string regular = dir.filePath("exact.txt").toStdString();
    // A small regular file as the control case, which must read normally.
    writeFile(regular, "fits");
    struct Case
    {
        std::string path;
        std::optional<FileWatchError> error;
    };
    // /dev/zero is a character device that never ends, and the FIFO has no writer.
    const std::vector<Case> cases = {
        { fifo, FileWatchError::readFailed("Not a regular file") },
        { "/dev/zero", FileWatchError::readFailed("Not a regular file") },
        { big, FileWatchError::readFailed("File is larger than 16 MiB") },
        { regular, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        deliveries.clear();
        SingleFileWatcher watcher(c.path, std::nullopt);
        watcher.onFileChanged = [this](const FileWatchResult &result) {
            deliveries.push_back(result);
        };
        startAndWait(watcher);
        ASSERT_EQ(deliveries.size(), 1u);
        if (c.error)
            EXPECT_EQ(std::get<FileWatchError>(deliveries[0]), *c.error);
        else
            EXPECT_TRUE(lastIs("fits"));
    }
}

// The file is read off the owning thread: start() returns before the delivery, and a watcher
// stopped meanwhile delivers nothing.
TEST_F(SingleFileWatcherTest, ReadsOffTheOwningThread)
{
    auto watcher = makeWatcher();
    watcher->start();
    // start returns before the read's result is delivered.
    EXPECT_TRUE(deliveries.empty());
    watcher->stop();
    // The delivery pending from start is dropped once the watcher is stopped.
    settle();
    EXPECT_TRUE(deliveries.empty());
}

TEST_F(SingleFileWatcherTest, CallbackMayStopTheWatcher)
{
    auto watcher = makeWatcher();
    startAndWait(*watcher);
    // Stopping from inside the callback is allowed; later writes and rename saves then deliver
    // nothing.
    watcher->onFileChanged = [&](const FileWatchResult &result) {
        deliveries.push_back(result);
        watcher->stop();
    };
    writeFile(path, "last");
    ASSERT_TRUE(waitUntil([&] { return lastIs("last"); }));
    EXPECT_FALSE(watcher->isWatching());
    writeFile(path, "ignored");
    renameSave(path, "ignored too");
    // Runs pending events, so any late delivery would show in the check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(lastIs("last"));
}

} // namespace
