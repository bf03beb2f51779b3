// The built program on a private X server (surfaces_xvfb.sh): a desktop-pinned card's panel
// comes back to its place after a restart, the floating-panels request closes and restores the
// same set, and the notch setting shows the notch strip. Skipped elsewhere.

#include "support/ProgramHome.h"
#include "support/Xdotool.h"

#include "app/SingleInstance.h"
#include "model/Json.h"
#include "model/records/CardConfig.h"
#include "ui/surfaces/PanelState.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace quillpane;

namespace {

// The top-left corner of the shown window titled `name`; none while there is none.
std::optional<QPoint> shownWindow(const QString &name)
{
    const QString id = test::xdotool({ "search", "--onlyvisible", "--name", "^" + name + "$" }).section('\n', 0, 0);
    if (id.isEmpty())
        return std::nullopt;
    return test::xWindowPosition(id);
}

// Polls `done` for up to ten seconds, letting the program run meanwhile.
template<typename Done> bool waitUntil(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

struct Program
{
    QProcessEnvironment env;
    QProcess process;

    void start()
    {
        process.setProcessEnvironment(env);
        process.start(test::programPath(), {});
        ASSERT_TRUE(process.waitForStarted());
    }
    void request(const QString &argument)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(test::programPath(), { argument });
        ASSERT_TRUE(second.waitForFinished(10000));
    }
    void stop()
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        process.waitForFinished(10000);
    }
};

} // namespace

TEST(DesktopPanelsProgram, PanelReturnsToItsPlaceTheShortcutTogglesTheSameSetAndTheNotchShows)
{
    if (!qEnvironmentVariableIsSet("QUILLPANE_SURFACES_X11") || !QFileInfo(test::programPath()).isExecutable())
        GTEST_SKIP() << "needs the built program and the X server of surfaces_xvfb.sh";
    QTemporaryDir home;
    CardConfig card;
    card.id = Uuid::random();
    card.name = "Nightly builds";
    card.source = CardSource::push("builds");
    // Left edge 200 and top 600 pt above the primary screen's bottom (800 high): X's (200, 200).
    Json defaults = Json::object();
    defaults["cardConfigs"] = toJson(std::vector<CardConfig> { card });
    defaults[kPanelStatesKey] = panelStatesJson({ PanelState { card.id, 200, 600, "small", {}, {}, "col2" } });
    defaults["notchPanelEnabled"] = true;
    const QString configDir = home.path() + "/.config/quillpane";
    QDir().mkpath(configDir);
    QFile file(configDir + "/defaults.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(json::dump(defaults)));
    file.close();

    Program program;
    program.env = test::programEnvironment(home.path());
    program.env.insert("QT_QPA_PLATFORM", "xcb");
    program.start();
    const QString name = QString::fromStdString(card.name);
    ASSERT_TRUE(waitUntil([&] { return shownWindow(name).has_value(); }));
    EXPECT_EQ(shownWindow(name), QPoint(200, 200));
    // The notch setting reaches the notch through the settings: its strip tops the 1280-wide screen.
    EXPECT_TRUE(waitUntil([&] { return shownWindow("Quillpane notch") == QPoint((1280 - 236) / 2, 0); }));

    program.request("--toggle-floating-panels");
    EXPECT_TRUE(waitUntil([&] { return !shownWindow(name); }));
    program.request("--toggle-floating-panels");
    EXPECT_TRUE(waitUntil([&] { return shownWindow(name) == QPoint(200, 200); }));

    program.stop();
    EXPECT_FALSE(shownWindow(name).has_value());
    program.start();
    EXPECT_TRUE(waitUntil([&] { return shownWindow(name) == QPoint(200, 200); }));
    program.stop();
}
