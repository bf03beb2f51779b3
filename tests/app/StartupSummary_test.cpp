#include "app/StartupSummary.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// The start line is all a newcomer reads: with a display it says where the program shows
// itself (its tray icon, or its window when there is no tray); headless, how to reach it.
TEST(StartupSummaryTest, SaysWhereToClickOrWhatHappensInstead)
{
    StartupSummary on;
    on.pid = 42;
    on.pushServerOn = true;
    on.httpPort = 9876;
    on.defaultsFile = "/home/u/.config/quillpane/defaults.json";
    StartupSummary off = on;
    off.pushServerOn = false;
    off.httpPort.reset();

    const struct
    {
        const char *name;
        StartupSummary summary;
        bool headless;
        bool tray;
        const char *line;
    } cases[] = {
        { "tray", on, false, true,
          "Quillpane is running (pid 42); click the Quillpane icon in the system tray to open it; the push server "
          "is on at http://127.0.0.1:9876. Stop it with Ctrl+C, \"Quit\" in its menu, or kill 42." },
        { "no tray", off, false, false,
          "Quillpane is running (pid 42); no system tray is showing, so its window opens by itself if none appears "
          "within 2 seconds; the push server is off (turn it on with \"localPushServerEnabled\": true in "
          "/home/u/.config/quillpane/defaults.json). Stop it with Ctrl+C, by closing its window (or Ctrl+Q in "
          "it), or kill 42." },
        { "headless", on, true, false,
          "Quillpane is running headless, with no display (pid 42); reach it through its push server at "
          "http://127.0.0.1:9876. Stop it with Ctrl+C or kill 42." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StartupSummary summary = c.summary;
        summary.headless = c.headless;
        summary.trayAvailable = c.tray;
        EXPECT_EQ(summary.line(), c.line);
    }
}

} // namespace
} // namespace quillpane
