#pragma once

// The one line a newcomer sees once the program is up: that it runs, where to click to see it,
// whether the push server listens and where, and how to stop it.

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

class LocalPushServer;

struct StartupSummary
{
    std::int64_t pid = 0;
    bool pushServerOn = false;
    std::optional<std::uint16_t> httpPort; // the HTTP server listens on 127.0.0.1:<port>
    std::optional<std::string> socketPath;
    std::optional<std::string> dropFolder;
    std::string defaultsFile; // where "localPushServerEnabled" is set
    // Nothing is drawn where a user can see it: the push server is the only way in.
    bool headless = false;
    // A system tray shows the program's icon, the one thing it shows at start; without one the
    // main window opens by itself once the wait for a tray is over.
    bool trayAvailable = true;
    int trayWaitSeconds = 2;

    // What the push server runs right now.
    static StartupSummary of(const LocalPushServer &server, std::int64_t pid, std::string defaultsFile);
    std::string line() const;
};

} // namespace quillpane
