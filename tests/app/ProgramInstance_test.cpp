// Runs the built program twice in a temporary home: the second copy hands over and leaves,
// and the first quits in order on SIGTERM, leaving no lock or socket behind.
#include "support/ProgramHome.h"
#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace quillpane;

TEST(ProgramInstanceTest, SecondLaunchHandsOverAndSigtermQuitsInOrder)
{
    const QString program = test::programPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";

    QTemporaryDir home;
    const QProcessEnvironment env = test::programEnvironment(home.path());
    const SingleInstance names(home.path() + "/run/quillpane", home.path() + "/.local/share/Quillpane");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    QDeadlineTimer deadline(10000);
    // waitForFinished(50) serves as a 50 ms pause that returns early if the first copy dies; the
    // loop ends once the socket appears or after 10 s.
    while (!QFileInfo::exists(names.socketPath()) && !deadline.hasExpired())
        first.waitForFinished(50);
    ASSERT_TRUE(QFileInfo::exists(names.socketPath())) << names.socketPath().toStdString();

    // The second copy is launched twice, once bare and once with --toggle-main-window; each must
    // end on its own within 10 s with a normal exit and code 0.
    for (const QStringList &args : { QStringList(), QStringList({ "--toggle-main-window" }) }) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, args);
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    // The first copy must still be running after both launches.
    EXPECT_EQ(first.state(), QProcess::Running);

    // On Unix terminate() sends SIGTERM. The check after it needs exit code 0 with no socket or
    // lock file left, not a death by signal.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(names.socketPath()));
    EXPECT_FALSE(QFileInfo::exists(names.lockFilePath()));
}
