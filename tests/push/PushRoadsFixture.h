#pragma once

// A card store with a local push server that has every road open (HTTP with the WebSocket and
// MCP, the Unix socket, the drop folder), for tests that send one push over each road.
#include "engine/CardManagerFixture.h"
#include "engine/SettingsKeys.h"
#include "platform/PushNotificationPoster.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"
#include "push/PushTarget.h"
#include "support/EventLoop.h"

#include <memory>
#include <string>

namespace quillpane {

struct NoPoster : PushNotificationPoster
{
    void post(const PushNotification &) override { }
};

class PushRoadsFixture : public CardManagerFixture
{
protected:
    std::unique_ptr<LocalPushServer> startServer(PushTarget &target)
    {
        defaults.setBool(settingskeys::kLocalPushServerEnabled, true);
        defaults.setInteger(settingskeys::kLocalPushHttpPort, port);
        defaults.setBool(settingskeys::kLocalPushUnixSocketEnabled, true);
        defaults.setString(settingskeys::kLocalPushUnixSocketPath, socketPath());
        defaults.setBool(settingskeys::kLocalPushFileWatcherEnabled, true);
        defaults.setString(settingskeys::kLocalPushWatchDirectory, dropFolder());
        auto server = std::make_unique<LocalPushServer>(
            LocalPushServer::Services { defaults, target, nullptr, claudeSessions, geminiSessions, clock });
        server->start();
        EXPECT_TRUE(server->isRunning());
        return server;
    }
    std::string socketPath() const { return home.path().toStdString() + "/run/q.sock"; }
    std::string dropFolder() const { return home.path().toStdString() + "/drop"; }

    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    std::uint16_t port = test::freePort();
};

} // namespace quillpane
