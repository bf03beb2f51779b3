/*
 * Checks AtomicFile::write against real files in a fresh temporary directory. The fixture creates,
 * reads, chmods and stats files by name. Each test then writes with some Options and checks the
 * content, the permission bits, whether a path is still a symlink, and that the directory holds
 * only the files the test made. The cases cover the owner-only default mode against keepMode,
 * writing through a chain of links against replacing the link when followSymlink is off, a
 * dangling link, a link loop, and a writer callback that hands over pieces and may give up half
 * way.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

class AtomicFileWrite : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Sets the mode with chmod after the file is written, so the starting mode is exactly the one
    // asked for and not one reduced by the process umask when QFile creates the file.
    void put(const QString &name, const QByteArray &bytes, mode_t mode)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), mode), 0);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // A file that cannot be opened reads as the marker "<missing>", so a file that vanished
        // fails an equality check instead of comparing equal to empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    mode_t modeOf(const QString &name) const
    {
        struct stat st {};
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits, so a regular file created with 0600 compares equal to 0600. A failed
        // stat gives 0, which no case expects.
        return ::stat(QFile::encodeName(path(name)).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    bool isLink(const QString &name) const { return QFileInfo(path(name)).isSymLink(); }
    // Only the files the test made: no temporary file is left behind.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name); }

    // Each test gets its own directory, which QTemporaryDir removes with its contents when the
    // fixture is destroyed.
    QTemporaryDir dir;
};

// Options with keepMode set and every other field left at its default.
AtomicFile::Options keepingMode()
{
    AtomicFile::Options options;
    options.keepMode = true;
    return options;
}

} // namespace

TEST_F(AtomicFileWrite, ModeIsOwnerOnlyUnlessKept)
{
    // Each case gives whether f exists beforehand and with what mode, the options to write with,
    // and the mode expected afterwards. A new file gets 0600 even with keepMode, since there is no
    // old mode to keep, and without keepMode an existing 0644 also ends at 0600.
    struct Case
    {
        bool exists;
        mode_t before;
        AtomicFile::Options options;
        mode_t after;
    } cases[] = {
        { false, 0, {}, 0600 },
        { true, 0644, {}, 0600 },
        { true, 0644, keepingMode(), 0644 },
        { true, 0640, keepingMode(), 0640 },
        { true, 0755, keepingMode(), 0755 },
        { false, 0, keepingMode(), 0600 },
    };
    for (const auto &c : cases) {
        // Starts every case with no f, so a mode left by the previous case cannot leak into this
        // one.
        QFile::remove(path("f"));
        if (c.exists)
            put("f", "old", c.before);
        QString error;
        ASSERT_TRUE(AtomicFile::write(path("f"), "new", c.options, &error)) << error.toStdString();
        EXPECT_EQ(read("f"), "new");
        // On failure, prints the starting mode in octal to identify the case.
        EXPECT_EQ(modeOf("f"), c.after) << std::oct << c.before;
    }
    AtomicFile::Options executable;
    // An explicit mode of owner rwx, group rx and other rx must come out as exactly 0755, whatever
    // the file had before.
    executable.mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(AtomicFile::write(path("f"), "x", executable));
    EXPECT_EQ(modeOf("f"), 0755u);
    // Seven writes of f through a temporary file, yet only f remains.
    EXPECT_EQ(entries(), QStringList { "f" });
}

TEST_F(AtomicFileWrite, ALinkIsWrittenThroughOrReplaced)
{
    QDir().mkpath(path("real"));
    put("real/target", "old", 0640);
    // The link holds the relative text real/target, which resolves against the link's own
    // directory, so hop reaches the file inside the temporary directory.
    ASSERT_TRUE(QFile::link("real/target", path("hop")));   // relative
    ASSERT_TRUE(QFile::link(path("hop"), path("link")));    // a chain of two

    // Following link, then hop, the content lands in real/target while both links stay links.
    // keepMode keeps the target's 0640, not the 0600 default.
    ASSERT_TRUE(AtomicFile::write(path("link"), "through", keepingMode()));
    EXPECT_TRUE(isLink("link"));
    EXPECT_TRUE(isLink("hop"));
    EXPECT_EQ(read("real/target"), "through");
    EXPECT_EQ(modeOf("real/target"), 0640u);

    AtomicFile::Options replace;
    // With followSymlink off, link itself is replaced by a regular file with the default 0600, and
    // the target keeps what the first write put there.
    replace.followSymlink = false;
    ASSERT_TRUE(AtomicFile::write(path("link"), "own", replace));
    EXPECT_FALSE(isLink("link"));
    EXPECT_EQ(read("link"), "own");
    EXPECT_EQ(modeOf("link"), 0600u);
    EXPECT_EQ(read("real/target"), "through");
    EXPECT_EQ(entries(), (QStringList { "hop", "link", "real" }));
}

TEST_F(AtomicFileWrite, ADanglingLinkGetsItsTargetAndALoopFails)
{
    ASSERT_TRUE(QFile::link(path("new-target"), path("dangling")));
    // Writing through a dangling link creates the file it names. Being new, that file gets 0600
    // even with keepMode.
    ASSERT_TRUE(AtomicFile::write(path("dangling"), "made", keepingMode()));
    EXPECT_TRUE(isLink("dangling"));
    EXPECT_EQ(read("new-target"), "made");
    EXPECT_EQ(modeOf("new-target"), 0600u);

    // a and b point at each other, so resolving either never ends. The write must fail with a
    // message and leave both links in place.
    ASSERT_TRUE(QFile::link(path("b"), path("a")));
    ASSERT_TRUE(QFile::link(path("a"), path("b")));
    QString error;
    EXPECT_FALSE(AtomicFile::write(path("a"), "x", keepingMode(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(isLink("a"));
    EXPECT_TRUE(isLink("b"));
}

// A file written in pieces replaces the old one only when every piece was handed over; one
// given up half way leaves the old file, and no temporary file, behind. Also through a link.
TEST_F(AtomicFileWrite, AFileWrittenInPiecesReplacesTheOldOneOnlyWhole)
{
    // pieces(count, whole) makes a writer that hands count pieces to put, stops early if put
    // refuses one, and returns whole to say whether the content is complete.
    const auto pieces = [](int count, bool whole) {
        return [count, whole](const AtomicFile::Put &put) {
            for (int i = 0; i < count; ++i) {
                if (!put("piece " + std::to_string(i) + ";"))
                    return false;
            }
            return whole;
        };
    };
    AtomicFile::Options replace;
    replace.followSymlink = false;
    // Runs once on a plain file and once with f as a link to target, written with followSymlink
    // off, so the link itself is what gets replaced.
    for (const bool link : { false, true }) {
        SCOPED_TRACE(link ? "a link replaced" : "a plain file");
        QFile::remove(path("f"));
        QFile::remove(path("target"));
        put(link ? "target" : "f", "old", 0600);
        if (link) {
            ASSERT_TRUE(QFile::link(path("target"), path("f")));
        }
        const AtomicFile::Options options = link ? replace : AtomicFile::Options {};

        QString error;
        // A writer that returns false after handing over all three pieces fails the write: f still
        // reads "old", and no temporary file is left.
        EXPECT_FALSE(AtomicFile::write(path("f"), pieces(3, false), options, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read("f"), "old");
        EXPECT_EQ(entries(), link ? (QStringList { "f", "target" }) : QStringList { "f" });

        ASSERT_TRUE(AtomicFile::write(path("f"), pieces(3, true), options, &error)) << error.toStdString();
        EXPECT_EQ(read("f"), "piece 0;piece 1;piece 2;");
        // After a whole write, f is a regular file in both runs. In the link run, target keeps its
        // old content.
        EXPECT_FALSE(isLink("f"));
        EXPECT_EQ(entries(), link ? (QStringList { "f", "target" }) : QStringList { "f" });
    }
}
