#pragma once

// The built program on an X server of the test's own, read back as a user sees it. Xvfb picks
// a free display number itself; the desktop programs a case needs (tray host, compositor,
// window manager) run on it, and the X tools read the screen back: xwininfo for windows,
// xprop for their state, xdotool for the pointer and keys, ImageMagick's import for pixels.
// Every wait is on a condition with a time-out.

#include "support/EventLoop.h"
#include "support/ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane::test {

using namespace std::chrono_literals;

// One window of the X tree, its geometry on the screen.
struct XWindow
{
    QString id;
    QString name;
    QString windowClass; // the first part of WM_CLASS, empty without one
    QRect geometry;
    bool viewable = false;
};

class PrivateDesktop
{
public:
    static constexpr QSize kScreen { 1280, 800 };

    // The first of the tools that is not installed, empty when all are.
    static QString missingTool(const QStringList &tools)
    {
        for (const QString &tool : tools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return {};
    }

    // Why the built program cannot be tested on a private desktop here; empty when it can.
    static std::string unavailable(const QStringList &tools)
    {
        if (!QFileInfo(programPath()).isExecutable())
            return "program not built";
        if (const QString tool = missingTool(tools); !tool.isEmpty())
            return tool.toStdString() + " is not installed (tools/deps installs it)";
        return {};
    }

    PrivateDesktop()
    {
        auto server = std::make_unique<QProcess>();
        // Its warnings (one batch per keymap a client loads) are never read: a full pipe would
        // stop the server.
        server->setStandardErrorFile(QProcess::nullDevice());
        // The display number comes back on standard output once the server listens. Without
        // -noreset the server resets whenever its last client leaves (each X tool run here is
        // one), and a program that connects during the reset cannot open the display.
        server->start(QStringLiteral("Xvfb"),
                      { "-displayfd", "1", "-screen", "0",
                        QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()), "-nolisten", "tcp",
                        "-noreset" });
        QByteArray number;
        waitUntil([&] {
            number += server->readAllStandardOutput();
            return number.contains('\n') || server->state() == QProcess::NotRunning;
        }, 60s);
        if (number.trimmed().isEmpty())
            return;
        m_display = ":" + QString::fromLatin1(number.trimmed());
        m_processes.push_back(std::move(server));
    }

    ~PrivateDesktop()
    {
        // Newest first, the server last.
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(3000))
                (*it)->kill();
            (*it)->waitForFinished(3000);
        }
    }

    bool ok() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }

    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert("DISPLAY", m_display);
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Starts a desktop program; it ends with the desktop. Its settings, cache and logs go to
    // a home of the desktop's own.
    QProcess *start(const QString &program, const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = environment();
        env.insert("HOME", m_home.path());
        for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            env.remove(name);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(program, arguments);
        process->waitForStarted();
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Ends a program started here, before the desktop ends.
    void stop(QProcess *process)
    {
        process->terminate();
        process->waitForFinished(3000);
    }

    // Runs an X tool to its end and returns what it printed.
    QByteArray run(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        process.waitForFinished(10000);
        return process.readAllStandardOutput();
    }

    // Starts a tray host of the given height at the top right.
    bool startTrayHost(int height)
    {
        start(QStringLiteral("trayer"), { "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                          QString::number(height), "--SetDockType", "true", "--transparent",
                                          "false" });
        // Its panel exists once it holds the tray selection; empty, a window manager may keep
        // it unmapped until the first icon.
        return waitForWindow([](const XWindow &w) { return w.windowClass == "panel"; }).has_value();
    }
    // Starts xcompmgr (with -c it draws shadows of its own) and waits until it holds the
    // compositing selection (its window).
    bool startCompositor(const QStringList &arguments = {})
    {
        start(QStringLiteral("xcompmgr"), arguments);
        return waitForWindow([](const XWindow &w) { return w.name == "xcompmgr"; }).has_value();
    }
    // Starts openbox and waits until it says it manages the screen.
    bool startWindowManager()
    {
        QProcess *openbox = start(QStringLiteral("openbox"), { "--sm-disable" });
        if (waitUntil([this] { return run("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id"); },
                      60s))
            return true;
        // It writes why it ended to its log, not to its error output.
        QFile log(m_home.path() + "/.cache/openbox/openbox.log");
        std::fprintf(stderr, "openbox %s\n%s\n",
                     openbox->state() == QProcess::NotRunning ? "ended" : "still runs",
                     log.open(QIODevice::ReadOnly) ? log.readAll().constData() : "");
        return false;
    }

    // The whole window tree, with which windows are viewable.
    std::vector<XWindow> windows() const
    {
        static const QRegularExpression line(
            QStringLiteral(R"re(^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((?:"([^"]*)"[^)]*)?\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+[+-](-?\d+)[+-](-?\d+))re"));
        const QStringList viewable =
            QString::fromLatin1(run("xdotool", { "search", "--onlyvisible", "--name", "" })).split('\n');
        std::vector<XWindow> result;
        for (const QString &text : QString::fromUtf8(run("xwininfo", { "-root", "-tree" })).split('\n')) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            XWindow w { m.captured(1), m.captured(2), m.captured(3),
                        QRect(m.captured(6).toInt(), m.captured(7).toInt(), m.captured(4).toInt(),
                              m.captured(5).toInt()),
                        false };
            w.viewable = viewable.contains(QString::number(w.id.toULongLong(nullptr, 0)));
            result.push_back(w);
        }
        return result;
    }

    // The tree as text, for a failure message.
    std::string describe() const
    {
        std::string text;
        for (const XWindow &w : windows())
            text += QStringLiteral("\n  %1 \"%2\" (%3) %4x%5%6%7%8")
                        .arg(w.id, w.name, w.windowClass)
                        .arg(w.geometry.width())
                        .arg(w.geometry.height())
                        .arg(w.geometry.x() >= 0 ? "+" : "")
                        .arg(w.geometry.x())
                        .arg(QStringLiteral("%1%2%3").arg(w.geometry.y() >= 0 ? "+" : "").arg(w.geometry.y()).arg(w.viewable ? " viewable" : ""))
                        .toStdString();
        return text;
    }

    // The first window that `matches`, once there is one.
    std::optional<XWindow> waitForWindow(const std::function<bool(const XWindow &)> &matches,
                                         std::chrono::milliseconds deadline = 30s) const
    {
        std::optional<XWindow> found;
        waitUntil([&] {
            for (const XWindow &w : windows())
                if (matches(w)) {
                    found = w;
                    return true;
                }
            return false;
        }, deadline);
        return found;
    }

    // Whether the window is gone from the screen (unmapped or destroyed) before the deadline.
    bool waitUntilGone(const QString &id, std::chrono::milliseconds deadline = 5s) const
    {
        return waitUntil([&] {
            const std::vector<XWindow> all = windows();
            return std::none_of(all.begin(), all.end(), [&](const XWindow &w) { return w.id == id && w.viewable; });
        }, deadline);
    }

    // A window's WM_STATE as the window manager set it: "Normal", "Iconic", or empty.
    QString wmState(const QString &id) const
    {
        static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
        return state.match(QString::fromLatin1(run("xprop", { "-id", id, "WM_STATE" }))).captured(1);
    }

    QImage screenshot() const { return QImage::fromData(run("import", { "-window", "root", "png:-" }), "PNG"); }

    void moveTo(QPoint point) const
    {
        run("xdotool", { "mousemove", QString::number(point.x()), QString::number(point.y()) });
    }
    void click(QPoint point, int button = 1) const
    {
        run("xdotool", { "mousemove", QString::number(point.x()), QString::number(point.y()), "click",
                         QString::number(button) });
    }
    // Holds the keys down in order and lets them go in reverse, as a hand plays a global
    // shortcut ("Control_L", "Alt_L", "Super_L", "m"), wherever the focus is.
    void chord(const QStringList &keys) const
    {
        QStringList arguments;
        for (const QString &key : keys)
            arguments << "keydown" << key;
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            arguments << "keyup" << *it;
        run("xdotool", arguments);
    }
    // Gives the window the keyboard focus and types the keys into it.
    void keys(const QString &id, const QStringList &keys) const
    {
        run("xdotool", { "windowfocus", "--sync", id });
        run("xdotool", QStringList { "key", "--clearmodifiers" } + keys);
    }

private:
    QTemporaryDir m_home;
    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The built program on a private desktop, in a home of its own with the defaults it is given.
class ProgramOnDesktop
{
public:
    ProgramOnDesktop(const PrivateDesktop &desktop, const QByteArray &defaultsJson)
        : m_desktop(desktop)
    {
        QDir().mkpath(m_home.path() + "/.config/quillpane");
        QFile defaults(m_home.path() + "/.config/quillpane/defaults.json");
        if (defaults.open(QIODevice::WriteOnly))
            defaults.write(defaultsJson);
    }
    ~ProgramOnDesktop() { stop(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = m_desktop.environment(programEnvironment(m_home.path()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        for (const QString &name : m_extraEnvironment.keys())
            env.insert(name, m_extraEnvironment.value(name));
        return env;
    }
    // A variable for this launch and the later ones (a session bus of the test's own).
    void setEnvironmentValue(const QString &name, const QString &value) { m_extraEnvironment.insert(name, value); }
    QString home() const { return m_home.path(); }

    bool start(const QStringList &arguments = {})
    {
        m_process.setProcessEnvironment(environment());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(programPath(), arguments);
        return m_process.waitForStarted();
    }
    // Everything the program has printed so far, on either channel.
    QString output()
    {
        m_output += m_process.readAll();
        return QString::fromUtf8(m_output);
    }
    // A later launch of the program in the same home; its exit code.
    int launchAgain(const QStringList &arguments = {}) const
    {
        QProcess again;
        again.setProcessEnvironment(environment());
        again.start(programPath(), arguments);
        again.waitForFinished(10000);
        return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    // For what the fixture does not cover: where its standard output goes, its exit status.
    QProcess &process() { return m_process; }
    // Ends the program as a SIGTERM does; it can be started again in the same home.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate(); // SIGTERM
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    // The program's windows (class "quillpane"), viewable or not.
    static bool isProgramWindow(const XWindow &w) { return w.windowClass == QLatin1String("quillpane"); }
    // The tray icon: the program's small window inside the tray host at the top of the screen
    // (the notch's strip up there is as low, but wide).
    static bool isTrayIcon(const XWindow &w)
    {
        return isProgramWindow(w) && w.viewable && QRect(QPoint(0, 0), PrivateDesktop::kScreen).contains(w.geometry) &&
            w.geometry.top() < 10 && w.geometry.height() >= 16 && w.geometry.height() <= 64 &&
            w.geometry.width() <= 64;
    }
    // A viewable window of the program at least `minimum` large.
    static std::function<bool(const XWindow &)> shownWindow(QSize minimum)
    {
        return [minimum](const XWindow &w) {
            return isProgramWindow(w) && w.viewable && w.geometry.width() >= minimum.width() &&
                w.geometry.height() >= minimum.height();
        };
    }

private:
    const PrivateDesktop &m_desktop;
    QTemporaryDir m_home;
    QProcess m_process;
    QProcessEnvironment m_extraEnvironment;
    QByteArray m_output;
};

} // namespace quillpane::test
