/*
 * Tests CheckpointManager against a real git repository from test::GitProject, using a FakeClock
 * and a local zone five and a half hours ahead of UTC. Each operation runs asynchronously and
 * reports through a completion callback, which the fixture waits for with test::waitUntil. Listing
 * stores its results in checkpointsByProject, keyed by project name. Checkpoints are refs under
 * refs/Quillpane-snapshots/<project>/, named by local time in formatTimestamp's pattern. The tests
 * check that creating one leaves HEAD, the index and the user's config untouched, that failures
 * carry their cause and leave no temporary index, and how listing filters and sorts refs. They
 * also check that restoring first takes a safety snapshot and that clearing deletes only listed
 * refs.
 */
#include "agents/CheckpointManager.h"

#include "fakes/FakeClock.h"
#include "support/EventLoop.h"
#include "support/SharedStateCheck.h"
#include "support/GitProject.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

class CheckpointManagerTest : public ::testing::Test
{
protected:
    // "plain" sits under the project root but outside the repository; the failure test uses it as
    // a folder that is not in a git repository.
    void SetUp() override { QDir(project.root()).mkpath("plain"); }

    QString tmp() const { return project.tmp(); }
    std::string repo() const { return project.path(); }
    void write(const std::string &name, const std::string &content) { project.write(name, content); }
    std::string read(const std::string &name) { return project.read(name); }

    std::string git(const QStringList &arguments, const QByteArray &input = {}) { return project.git(arguments, input); }

    // Matches the temporary index files in tmp(), including hidden and system ones, so any that
    // were left behind show up.
    QStringList leftoverIndexFiles() const
    {
        return QDir(tmp()).entryList({ "Quillpane-index-*" }, QDir::Files | QDir::Hidden | QDir::System);
    }

    // Wraps the asynchronous call: it waits up to 30 seconds for the callback and returns the
    // error, or nothing on success.
    std::optional<CheckpointError> create(const std::string &project, const std::string &folder)
    {
        bool done = false;
        std::optional<CheckpointError> error;
        manager.createCheckpoint(project, folder, nullptr, [&](std::optional<CheckpointError> e) {
            error = std::move(e);
            done = true;
        });
        EXPECT_TRUE(test::waitUntil([&] { return done; }, 30s));
        return error;
    }
    std::optional<CheckpointError> create(const std::string &project = "proj")
    {
        return create(project, repo());
    }

    void list(const std::string &project)
    {
        bool done = false;
        manager.listCheckpoints(project, repo(), nullptr, [&] { done = true; });
        EXPECT_TRUE(test::waitUntil([&] { return done; }, 30s));
    }

    // Returns the stored list, or a static empty one when the project was never listed; use
    // contains to tell the two apart.
    const std::vector<Checkpoint> &listed(const std::string &project)
    {
        static const std::vector<Checkpoint> none;
        const auto found = manager.checkpointsByProject().find(project);
        return found == manager.checkpointsByProject().end() ? none : found->second;
    }

    // The trailing slash limits the match to this project's folder of refs, so "proj" does not
    // also pick up "proj-pre-restore".
    std::string refs(const std::string &project)
    {
        return git({ "for-each-ref", "--format=%(refname)",
                     QString::fromStdString("refs/Quillpane-snapshots/" + project + "/") });
    }

    // Local time five and a half hours ahead of UTC, without the time-zone database.
    test::GitProject project { "XST-05:30", { { ".gitignore", "ignored.txt\n" }, { "tracked.txt", "first\n" } } };
    // The default clock reads the instant encoded by the expected ref names; tests call advance to
    // get distinct names.
    FakeClock clock;
    // Declared after the clock, which it is given by reference, so the clock is built first and
    // destroyed last.
    CheckpointManager manager { clock };
};

} // namespace

TEST_F(CheckpointManagerTest, CreatingSnapshotsTheWorkingTreeAndLeavesTheUsersStateAlone)
{
    // Digits in the ref name must not follow the locale.
    std::optional<test::ScopedLocale> arabic(std::in_place, QLocale(QLocale::Arabic, QLocale::Egypt));
    // Sets up a staged change overwritten by an unstaged one, an untracked file with a space in
    // its name, and an ignored file.
    write("tracked.txt", "staged change\n");
    git({ "add", "tracked.txt" });
    write("tracked.txt", "unstaged change\n");
    write("new file.txt", "untracked\n");
    write("ignored.txt", "ignored\n");
    const std::string head = git({ "rev-parse", "HEAD" });
    const std::string branch = git({ "symbolic-ref", "HEAD" });
    const std::string status = git({ "status", "--porcelain" });
    const std::string staged = git({ "diff", "--cached" });
    QStringList changed;
    QObject::connect(&manager, &CheckpointManager::checkpointsChanged,
                     [&](const QString &project) { changed << project; });

    const auto error = create();
    arabic.reset();
    ASSERT_FALSE(error) << error->message();

    // 2024-01-01T00:00:00Z at five and a half hours ahead.
    const std::string ref = "refs/Quillpane-snapshots/proj/2024-01-01_05-30-00";
    EXPECT_EQ(refs("proj"), ref);
    const std::string commit = git({ "cat-file", "-p", QString::fromStdString(ref) });
    // The snapshot is a commit with no parent, holding just a tree and a message with the
    // timestamp.
    EXPECT_TRUE(commit.starts_with("tree ")) << commit;
    EXPECT_EQ(commit.find("\nparent "), std::string::npos) << commit;
    EXPECT_TRUE(commit.ends_with("\n\nQuillpane checkpoint 2024-01-01_05-30-00")) << commit;
    // Untracked files are included and ignored ones left out.
    EXPECT_EQ(git({ "ls-tree", "-r", "--name-only", QString::fromStdString(ref) }),
              ".gitignore\nnew file.txt\ntracked.txt");
    // The snapshot holds the working-tree content, not what was staged.
    EXPECT_EQ(git({ "show", QString::fromStdString(ref + ":tracked.txt") }), "unstaged change");

    // HEAD, the branch, the status and the index all match what they were before the checkpoint.
    EXPECT_EQ(git({ "rev-parse", "HEAD" }), head);
    EXPECT_EQ(git({ "symbolic-ref", "HEAD" }), branch);
    EXPECT_EQ(git({ "status", "--porcelain" }), status);
    EXPECT_EQ(git({ "diff", "--cached" }), staged);
    EXPECT_TRUE(leftoverIndexFiles().isEmpty()) << leftoverIndexFiles().join(' ').toStdString();

    ASSERT_EQ(listed("proj").size(), 1u);
    const Checkpoint &checkpoint = listed("proj").front();
    EXPECT_EQ(checkpoint.id, ref);
    EXPECT_EQ(checkpoint.projectName, "proj");
    // The date is the UTC instant, even though the name is written in local time.
    EXPECT_EQ(checkpoint.date, std::chrono::sys_seconds(1704067200s));
    EXPECT_EQ(checkpoint.commitHash, git({ "rev-parse", "--short", QString::fromStdString(ref) }));
    // checkpointsChanged fires once, with the project's name.
    EXPECT_EQ(changed, QStringList { "proj" });
}

TEST_F(CheckpointManagerTest, ASecondCheckpointInTheSameSecondReplacesTheFirst)
{
    ASSERT_FALSE(create());
    write("tracked.txt", "later\n");
    // The clock did not move, so the second checkpoint gets the same ref name and overwrites the
    // first.
    ASSERT_FALSE(create());
    const std::string ref = "refs/Quillpane-snapshots/proj/2024-01-01_05-30-00";
    EXPECT_EQ(refs("proj"), ref);
    EXPECT_EQ(git({ "show", QString::fromStdString(ref + ":tracked.txt") }), "later");
    EXPECT_EQ(listed("proj").size(), 1u);
}

TEST_F(CheckpointManagerTest, FailuresReportTheirCauseAndLeaveNoIndexBehind)
{
    // Stands in for git, failing one chosen step after creating the index file it was given.
    const QString fakeGit = project.root() + "/fake-git";
    {
        std::ofstream script(fakeGit.toStdString());
        // When the first argument equals FAIL_STEP, the script creates the index file named by
        // GIT_INDEX_FILE, prints a fatal error and exits with 128; otherwise it runs /usr/bin/git
        // with the same arguments.
        script << "#!/bin/sh\n"
                  "if [ \"$1\" = \"$FAIL_STEP\" ]; then\n"
                  "  [ -n \"$GIT_INDEX_FILE\" ] && : > \"$GIT_INDEX_FILE\"\n"
                  "  echo \"fatal: $1 went wrong\" >&2; exit 128\n"
                  "fi\n"
                  "exec /usr/bin/git \"$@\"\n";
    }
    ::chmod(fakeGit.toLocal8Bit().constData(), 0755);
    // The second constructor argument is the path of the git program to run.
    CheckpointManager withFakeGit(clock, fakeGit.toStdString());

    struct Case
    {
        const char *name;
        std::string project;
        std::string folder;
        const char *failStep;
        CheckpointError::Kind kind;
        std::string message; // the start of it
    };
    const std::string plain = (project.root() + "/plain").toStdString();
    const std::vector<Case> cases = {
        { "outside a repository", "proj", plain, "", CheckpointError::Kind::gitFailed,
          "Git error: fatal: not a git repository" },
        { "missing folder", "proj", plain + "/missing", "", CheckpointError::Kind::directoryNotFound,
          "Project directory does not exist" },
        { "add fails", "proj", repo(), "add", CheckpointError::Kind::gitFailed,
          "Git error: fatal: add went wrong" },
        { "write-tree fails", "proj", repo(), "write-tree", CheckpointError::Kind::gitFailed,
          "Git error: fatal: write-tree went wrong" },
        { "commit-tree fails", "proj", repo(), "commit-tree", CheckpointError::Kind::gitFailed,
          "Git error: fatal: commit-tree went wrong" },
        // git refuses ".." in a ref name at the last step.
        { "invalid ref name", "bad..name", repo(), "", CheckpointError::Kind::gitFailed,
          "Git error: fatal: update_ref failed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake script reads FAIL_STEP from the environment, so each case sets it before
        // running.
        project.environment().set("FAIL_STEP", c.failStep);
        bool done = false;
        std::optional<CheckpointError> error;
        withFakeGit.createCheckpoint(c.project, c.folder, nullptr, [&](std::optional<CheckpointError> e) {
            error = std::move(e);
            done = true;
        });
        ASSERT_TRUE(test::waitUntil([&] { return done; }, 30s));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_TRUE(error->message().starts_with(c.message)) << error->message();
        // No index file is left behind, even where the fake created one before failing.
        EXPECT_TRUE(leftoverIndexFiles().isEmpty()) << leftoverIndexFiles().join(' ').toStdString();
        EXPECT_TRUE(withFakeGit.checkpointsByProject().empty());
    }
    // No case leaves any checkpoint ref in the repository.
    EXPECT_EQ(git({ "for-each-ref", "refs/Quillpane-snapshots/" }), "");

    CheckpointManager withoutGit(clock, "/nonexistent/git");
    bool done = false;
    withoutGit.createCheckpoint("proj", repo(), nullptr, [&](std::optional<CheckpointError> e) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), "Git error: git not found at /nonexistent/git");
        done = true;
    });
    // The callback has not run by the time createCheckpoint returns, even though this failure is
    // known before git starts.
    EXPECT_FALSE(done); // never from inside the call
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
}

TEST_F(CheckpointManagerTest, WithoutAGitIdentityTheCheckpointIsTakenUnderTheProgramsOwn)
{
    // A fresh machine: no ~/.gitconfig, no system configuration, no identity in the environment,
    // and no address git could make up from the host's name.
    const QString home = project.root() + "/home";
    QDir().mkpath(home + "/config");
    test::ScopedEnvironment &environment = project.environment();
    environment.set("HOME", home.toLocal8Bit());
    environment.set("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    environment.set("GIT_CONFIG_NOSYSTEM", "1");
    for (const char *name : { "GIT_CONFIG_GLOBAL", "GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME",
                              "GIT_COMMITTER_EMAIL", "EMAIL" })
        environment.unset(name);
    // Passes user.useConfigOnly through the environment, so git will not make up an identity and
    // the checkpoint must supply one itself.
    environment.set("GIT_CONFIG_COUNT", "1");
    environment.set("GIT_CONFIG_KEY_0", "user.useConfigOnly");
    environment.set("GIT_CONFIG_VALUE_0", "true");
    const std::string own = "Quillpane <checkpoints@quillpane.invalid>";

    struct Case
    {
        const char *name;
        QStringList configure; // a "git config" of the repository's own, when given
        std::string author;
        std::string committer;
    };
    const Case cases[] = {
        { "no identity anywhere", {}, own, own },
        { "the repository's own identity", { "user.name", "Repo User" }, "Repo User <repo@example.com>",
          "Repo User <repo@example.com>" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases run in order, so the second case's repository identity is added on top of the
        // first case's run.
        if (!c.configure.isEmpty()) {
            git({ "config", c.configure[0], c.configure[1] });
            git({ "config", "user.email", "repo@example.com" });
        }
        // Read after any configuring, so the comparison below is against the config the user would
        // have.
        const std::string config = read(".git/config");
        // The clock has not moved, so the second case's checkpoint replaces the first under the
        // same ref, and cat-file below reads the new commit.
        const auto error = create();
        ASSERT_FALSE(error) << error->message();
        const std::string commit = git({ "cat-file", "-p", "refs/Quillpane-snapshots/proj/2024-01-01_05-30-00" });
        EXPECT_NE(commit.find("\nauthor " + c.author + " "), std::string::npos) << commit;
        EXPECT_NE(commit.find("\ncommitter " + c.committer + " "), std::string::npos) << commit;
        // The user's configuration is as it was.
        EXPECT_EQ(read(".git/config"), config);
        // Home still holds only the config folder, and the config folder stays empty: no identity
        // is written to the user's files.
        EXPECT_TRUE(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() == 1);
        EXPECT_TRUE(QDir(home + "/config").isEmpty());
    }
}

TEST_F(CheckpointManagerTest, ListingKeepsOnlyThisProjectsTimestampedRefsNewestFirst)
{
    const std::string head = git({ "rev-parse", "HEAD" });
    const std::string base = "refs/Quillpane-snapshots/";
    // Only three refs are valid. The others use a name that is not a time, a day that does not
    // exist, a one-digit month, a nested folder or a different project.
    git({ "update-ref", "--stdin" },
        QByteArray::fromStdString(
            "create " + base + "proj/2024-03-01_10-00-00 " + head + "\n" + "create " + base +
            "proj/2024-05-01_09-00-00 " + head + "\n" + "create " + base + "proj/2024-04-01_23-59-59 " +
            head + "\n" + "create " + base + "proj/not-a-time " + head + "\n" + "create " + base +
            "proj/2024-02-30_00-00-00 " + head + "\n" + "create " + base + "proj/2024-1-01_00-00-00 " + head +
            "\n" + "create " + base + "proj/sub/2024-06-01_00-00-00 " + head + "\n" + "create " + base +
            "proj-other/2024-06-01_00-00-00 " + head + "\n"));

    list("proj");
    std::vector<std::string> ids;
    for (const auto &checkpoint : listed("proj"))
        ids.push_back(checkpoint.id);
    // The valid refs come back newest first, not in the order they were created.
    EXPECT_EQ(
        ids,
        (std::vector<std::string> { base + "proj/2024-05-01_09-00-00", base + "proj/2024-04-01_23-59-59",
                                    base + "proj/2024-03-01_10-00-00" }));

    // A name git reads as a pattern lists nothing of the projects it happens to match.
    list("pro*");
    list("empty");
    // A project with no checkpoints still gets an entry, holding an empty list.
    EXPECT_TRUE(manager.checkpointsByProject().contains("pro*"));
    EXPECT_TRUE(listed("pro*").empty());
    EXPECT_TRUE(manager.checkpointsByProject().contains("empty"));
    EXPECT_TRUE(listed("empty").empty());
}

TEST_F(CheckpointManagerTest, RestoreTakesASafetyCheckpointFirst)
{
    ASSERT_FALSE(create());
    const auto before = listed("proj");
    write("tracked.txt", "broken by the agent\n");
    // The safety checkpoint then gets a name one second later than the first one, ending 05-30-01.
    clock.advance(1s);

    bool done = false;
    manager.restoreCheckpoint(before.front(), repo(), nullptr, [&](std::optional<CheckpointError> error) {
        EXPECT_FALSE(error) << error->message();
        done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 30s));

    // The working tree is back to the content it had when the checkpoint was taken.
    EXPECT_EQ(read("tracked.txt"), "first\n");
    const std::string safety = "refs/Quillpane-snapshots/proj-pre-restore/2024-01-01_05-30-01";
    EXPECT_EQ(refs("proj-pre-restore"), safety);
    // The safety snapshot keeps the content as it was just before the restore.
    EXPECT_EQ(git({ "show", QString::fromStdString(safety + ":tracked.txt") }), "broken by the agent");
    // The safety snapshot goes under "proj-pre-restore" and does not change the "proj" listing.
    EXPECT_EQ(listed("proj"), before);
    ASSERT_EQ(listed("proj-pre-restore").size(), 1u);

    // A failing checkout is the restore's failure.
    Checkpoint gone = before.front();
    // A hash that is not in the repository makes the checkout fail.
    gone.commitHash = "0000000";
    done = false;
    manager.restoreCheckpoint(gone, repo(), nullptr, [&](std::optional<CheckpointError> error) {
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->message().starts_with("Git error: ")) << error->message();
        done = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return done; }, 30s));
}

TEST_F(CheckpointManagerTest, ClearDeletesOnlyTheListedRefs)
{
    ASSERT_FALSE(create());
    clock.advance(1s);
    ASSERT_FALSE(create());
    ASSERT_EQ(listed("proj").size(), 2u);
    // Made after the listing, so not in it; a safety checkpoint lives under its own name.
    const std::string head = git({ "rev-parse", "HEAD" });
    // These two refs are made after the listing, so clear does not know of them.
    git({ "update-ref", "refs/Quillpane-snapshots/proj/2024-01-02_00-00-00", QString::fromStdString(head) });
    git({ "update-ref", "refs/Quillpane-snapshots/proj-pre-restore/2024-01-01_00-00-00",
          QString::fromStdString(head) });

    bool done = false;
    manager.clearCheckpoints("proj", repo(), nullptr, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 30s));
    // Only the ref that was never listed survives.
    EXPECT_EQ(refs("proj"), "refs/Quillpane-snapshots/proj/2024-01-02_00-00-00");
    EXPECT_EQ(refs("proj-pre-restore"), "refs/Quillpane-snapshots/proj-pre-restore/2024-01-01_00-00-00");
    EXPECT_TRUE(manager.checkpointsByProject().contains("proj"));
    // The project stays in the map, with an empty list.
    EXPECT_TRUE(listed("proj").empty());

    // Never listed: nothing is deleted, an empty list is stored.
    done = false;
    // This project was never listed, so nothing is deleted even though a ref exists under its
    // name.
    manager.clearCheckpoints("proj-pre-restore", repo(), nullptr, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 30s));
    EXPECT_EQ(refs("proj-pre-restore"), "refs/Quillpane-snapshots/proj-pre-restore/2024-01-01_00-00-00");
    EXPECT_TRUE(manager.checkpointsByProject().contains("proj-pre-restore"));
}

TEST_F(CheckpointManagerTest, AListingLongerThanAPipeBufferCompletes)
{
    const std::string head = git({ "rev-parse", "HEAD" });
    std::string commands;
    const auto start = std::chrono::sys_seconds(1704067200s);
    // The refs are one minute apart and named with formatTimestamp, so each is valid and distinct.
    for (int i = 0; i < 2000; ++i)
        commands += "create refs/Quillpane-snapshots/proj/" +
            CheckpointManager::formatTimestamp(start + std::chrono::minutes(i)) + " " + head + "\n";
    git({ "update-ref", "--stdin" }, QByteArray::fromStdString(commands));

    list("proj");
    ASSERT_EQ(listed("proj").size(), 2000u);
    // Newest first: the front is 1999 minutes after the start and the back is the start itself.
    EXPECT_EQ(listed("proj").front().date, start + std::chrono::minutes(1999));
    EXPECT_EQ(listed("proj").back().date, start);
}

TEST(CheckpointTimestamp, ReadsOnlyRealMomentsOfTheExactPattern)
{
    test::ScopedEnvironment environment;
    // In POSIX TZ notation "-05:30" means five and a half hours ahead of UTC; tzset makes the C
    // library apply it.
    environment.set("TZ", "XST-05:30");
    ::tzset();
    EXPECT_EQ(CheckpointManager::parseTimestamp("2024-01-01_05-30-00"),
              std::chrono::sys_seconds(1704067200s));
    EXPECT_EQ(CheckpointManager::formatTimestamp(std::chrono::system_clock::time_point(1704067200s)),
              "2024-01-01_05-30-00");
    // The rejected texts are a space separator, month 13, February 30, hour 24, a seconds field
    // one digit short or one too long, a "+" in place of the first digit, a trailing "Z" and the
    // empty text.
    for (const char *text :
         { "2024-01-01 05-30-00", "2024-13-01_00-00-00", "2024-02-30_00-00-00", "2024-01-01_24-00-00",
           "2024-01-01_05-30-0", "2024-01-01_05-30-000", "+024-01-01_05-30-00", "2024-01-01_05-30-00Z", "" })
        EXPECT_FALSE(CheckpointManager::parseTimestamp(text)) << text;
}
