// The built program stops in order on SIGTERM, SIGINT and SIGHUP while a card's script still
// runs: the script and what it started are ended, and Qt has no process to kill with a warning.
#include "model/Json.h"
#include "model/Uuid.h"
#include "model/records/CardConfig.h"
#include "support/ProgramHome.h"
#include "support/ProcessAlive.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace quillpane;

namespace {

bool alive(pid_t pid)
{
    return test::processAlive(pid);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A home whose one card runs a script that writes its pid and its child's, then waits.
void seedHome(const QString &home, const QString &pidFile)
{
    const QString script = home + "/long.sh";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/bash\nsleep 60 &\necho \"$$ $!\" > '%1'\nwait\n").arg(pidFile).toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    CardConfig card;
    card.id = Uuid::random();
    card.name = "Long";
    card.source = CardSource::pull(PullMode::script);
    card.scriptPath = script.toStdString();
    Json stored = Json::object();
    stored["cardConfigs"] = toJson(std::vector<CardConfig> { card });
    stored["defaultCardsV2Installed"] = true;
    const QString config = home + "/.config/quillpane";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile defaults(config + "/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(QByteArray::fromStdString(json::dump(stored)));
}

} // namespace

TEST(ProgramStop, EachStopSignalEndsRunningScriptsInOrderWithoutAWarning)
{
    const QString program = test::programPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir home;
        const QString pidFile = home.path() + "/pids";
        seedHome(home.path(), pidFile);

        QProcess quillpane;
        quillpane.setProcessEnvironment(test::programEnvironment(home.path()));
        quillpane.start(program, {});
        ASSERT_TRUE(quillpane.waitForStarted());
        QDeadlineTimer deadline(20000);
        while (readFile(pidFile).split(' ').size() < 2 && !deadline.hasExpired())
            quillpane.waitForFinished(50);
        const QList<QByteArray> pids = readFile(pidFile).trimmed().split(' ');
        ASSERT_EQ(pids.size(), 2) << "the script did not start";

        ::kill(static_cast<pid_t>(quillpane.processId()), signal);
        ASSERT_TRUE(quillpane.waitForFinished(20000));
        EXPECT_EQ(quillpane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillpane.exitCode(), 0);
        const QString errors = QString::fromUtf8(quillpane.readAllStandardError());
        EXPECT_FALSE(errors.contains("QProcess")) << errors.toStdString();
        for (const QByteArray &pid : pids)
            EXPECT_FALSE(alive(static_cast<pid_t>(pid.toInt()))) << "left running: " << pid.toStdString();
    }
}
