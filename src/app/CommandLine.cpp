/*
 * Turns the argument list into one CommandLine in two passes: help or version anywhere is answered
 * at once, then every argument must be a toggle or --verbose, and the first other one refuses the
 * run. hasDisplay and isHeadlessPlatform only test the strings they are given, so the caller reads
 * the environment and the platform name.
 */
#include "app/CommandLine.h"

#include "app/SingleInstance.h"

namespace quillpane {

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // With no toggle among the arguments, the request passed on is to show the main window.
    line.request = QString::fromLatin1(SingleInstance::kShowMainWindow);
    // A pass of its own, so "--bogus --help" still prints help instead of refusing.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.action = Action::help;
            return line;
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            line.action = Action::version;
            return line;
        }
    }
    for (const QString &argument : arguments) {
        const bool mainWindow = argument == QLatin1String("--toggle-main-window");
        // Given "--toggle-floating-panels --toggle-main-window", the request is the
        // floating-panels toggle; the second toggle only keeps needsRunningCopy set.
        if (mainWindow || argument == QLatin1String("--toggle-floating-panels")) {
            // The first toggle given is the one passed on.
            if (!line.needsRunningCopy)
                line.request = QString::fromLatin1(mainWindow ? SingleInstance::kToggleMainWindow
                                                              : SingleInstance::kToggleFloatingPanels);
            line.needsRunningCopy = true;
            continue;
        }
        if (argument == QLatin1String("--verbose")) {
            line.verbose = true;
            continue;
        }
        line.action = Action::refuse;
        line.error = argument.startsWith(QLatin1Char('-'))
            ? QStringLiteral("quillpane: unknown option '%1'").arg(argument)
            : QStringLiteral("quillpane: unexpected argument '%1'").arg(argument);
        return line;
    }
    return line;
}

bool hasDisplay(const QString &qpaPlatform, const QString &x11Display, const QString &waylandDisplay)
{
    return !qpaPlatform.isEmpty() || !x11Display.isEmpty() || !waylandDisplay.isEmpty();
}

bool isHeadlessPlatform(const QString &platformName)
{
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

} // namespace quillpane
