#pragma once
// What the program's arguments ask for, read before anything starts: help and version are
// answered without a display, a toggle goes to the running copy, anything else is refused.
#include <QString>
#include <QStringList>

namespace quillpane {

struct CommandLine
{
    enum class Action { run, help, version, refuse };

    Action action = Action::run;
    // For run: the request a later copy passes to the running one (SingleInstance's texts).
    QString request;
    // For run: the request is a toggle, which needs a running copy.
    bool needsRunningCopy = false;
    // For run: routine log lines are printed too, not only the start line and problems.
    bool verbose = false;
    // For refuse: one line saying what was wrong.
    QString error;

    // `arguments` without the program's own name.
    static CommandLine parse(const QStringList &arguments);
};

// Whether the environment names a display for the window system: an X display, a Wayland
// one, or a Qt platform chosen by hand (such as offscreen).
bool hasDisplay(const QString &qpaPlatform, const QString &x11Display, const QString &waylandDisplay);

// Whether Qt's platform (QGuiApplication::platformName()) draws nowhere a user can see: the
// program then runs for its push server alone, with no tray and no window.
bool isHeadlessPlatform(const QString &platformName);

} // namespace quillpane
