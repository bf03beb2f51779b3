/*
 * Builds the startup summary from the push server's state and turns it into one sentence. of()
 * copies the pid and the defaults file path. It records each transport only while the server and
 * that transport both run, so an off server leaves all three unset. line() also picks its wording
 * from headless and trayAvailable, which of() does not set, so the caller sets them before calling
 * it.
 */
#include "app/StartupSummary.h"

#include "push/FileWatcher.h"
#include "push/HTTPPushServer.h"
#include "push/LocalPushServer.h"
#include "push/UnixSocketServer.h"

#include <vector>

namespace quillpane {

StartupSummary StartupSummary::of(const LocalPushServer &server, std::int64_t pid, std::string defaultsFile)
{
    StartupSummary summary;
    summary.pid = pid;
    summary.defaultsFile = std::move(defaultsFile);
    summary.pushServerOn = server.isRunning();
    // With the server off, no transport is looked at, so line() reports only the off state and
    // names the setting that turns it on.
    if (!summary.pushServerOn)
        return summary;
    // A transport is recorded only if the server returns one and it runs. When all three stay
    // unset, line() says that none of the transports started.
    if (server.httpServer() && server.httpServer()->isRunning())
        summary.httpPort = server.httpPort();
    if (server.unixSocketServer() && server.unixSocketServer()->isRunning())
        summary.socketPath = server.unixSocketPath();
    if (server.fileWatcher() && server.fileWatcher()->isRunning())
        summary.dropFolder = server.watchDirectory();
    return summary;
}

std::string StartupSummary::line() const
{
    const std::string id = std::to_string(pid);
    std::string text = headless ? "Quillpane is running headless, with no display (pid " + id + "); "
                                : "Quillpane is running (pid " + id + "); ";
    // At start the program shows only its tray icon: say where to click, or what happens instead.
    if (!headless) {
        // The unit follows the count: trayWaitSeconds 1 gives "1 second; ", and 2 gives "2
        // seconds; ".
        text += trayAvailable ? "click the Quillpane icon in the system tray to open it; "
                              : "no system tray is showing, so its window opens by itself if none appears within "
                + std::to_string(trayWaitSeconds) + (trayWaitSeconds == 1 ? " second; " : " seconds; ");
    }
    if (!pushServerOn) {
        text += "the push server is off (turn it on with \"localPushServerEnabled\": true in " + defaultsFile + ")";
        if (headless)
            text += ", so nothing can reach it";
    } else {
        std::vector<std::string> where;
        if (httpPort)
            where.push_back("http://127.0.0.1:" + std::to_string(*httpPort));
        if (socketPath)
            where.push_back("socket " + *socketPath);
        if (dropFolder)
            where.push_back("drop folder " + *dropFolder);
        text += headless ? "reach it through its push server" : "the push server is on";
        if (where.empty()) {
            text += " but none of its transports started";
        } else {
            text += " at ";
            for (std::size_t i = 0; i < where.size(); ++i)
                text += (i ? ", " : "") + where[i];
        }
    }
    // Headless there is nothing to quit from; without a tray there is no menu, and the window's
    // close is Quit.
    if (headless)
        text += ". Stop it with Ctrl+C or kill " + id + ".";
    else if (trayAvailable)
        text += ". Stop it with Ctrl+C, \"Quit\" in its menu, or kill " + id + ".";
    else
        text += ". Stop it with Ctrl+C, by closing its window (or Ctrl+Q in it), or kill " + id + ".";
    return text;
}

} // namespace quillpane
