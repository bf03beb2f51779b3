#pragma once

#include "push/PushCardIndex.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QThread;
class QTimer;

namespace quillpane {

class ClaudeCodeSessionStore;
class Clock;
class FileWatcher;
class GeminiSessionStore;
class HTTPPushRoutes;
class HTTPPushServer;
class MCPHandler;
class HTTPPushWebSocket;
class PushNotificationPoster;
class PushTarget;
class UnixSocketServer;
class UserDefaults;
struct PushData;
struct PushResponse;

// Owns the local push transports, their settings, and the one push handler they share.
// The HTTP server (and its WebSocket side) runs on a thread of its own, so a busy main
// thread (painting, the card store) never holds up an answer: a push to a known card is
// answered there at once and applied on the main thread in arrival order. Everything else
// (the Unix socket, the drop folder, MCP, the agent hooks, a push the fast path cannot
// take) is handled on the main thread.
class LocalPushServer : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint16_t kDefaultHttpPort = 9876;
    // Pushes answered but not yet applied. Past either bound an HTTP push waits for the main
    // thread with its connection (the server's own limits bound those) and a WebSocket push
    // is refused, so memory stays bounded when the main thread falls behind.
    static constexpr std::size_t kMaxWaitingPushes = 4096;
    static constexpr std::size_t kMaxWaitingBytes = 64 * 1024 * 1024;
    // Pushes answered on the HTTP thread are applied together, this long after the first of
    // them: waking the main thread for every push costs the HTTP thread more than the push
    // (the woken thread keeps taking its processor), and no one sees 10 ms on a card.
    static constexpr std::chrono::milliseconds kApplyDelay { 10 };

    // Borrowed; all must outlive the server.
    struct Services
    {
        UserDefaults &defaults; // the standard domain: the server's settings
        PushTarget &cards;
        PushNotificationPoster *notifications; // null: pushed notifications are not shown
        // For the agent hook routes of the HTTP server.
        ClaudeCodeSessionStore &claudeSessions;
        GeminiSessionStore &geminiSessions;
        const Clock &clock;
    };

    explicit LocalPushServer(const Services &services, QObject *parent = nullptr);
    ~LocalPushServer() override;

    // Settings; changing one applies nothing until restart().
    bool isRunning() const { return m_isRunning; }
    std::uint16_t httpPort() const { return m_httpPort; }
    // A new port is taken by restart() only once the server listens on it; until then (and
    // when it cannot) the port before it stays, serving and stored.
    void setHttpPort(std::uint16_t port) { m_httpPort = port; }
    // Why the HTTP server does not listen where it should ("Port 8080 is in use"), for the
    // settings; nothing while it listens or is not meant to.
    const std::optional<std::string> &httpPortProblem() const { return m_httpPortProblem; }
    // The terminal's line when the HTTP server cannot listen: "HTTP server failed: port 9876 is
    // in use", or the system's words after the port.
    static std::string httpFailure(std::uint16_t port, const std::string &error);
    bool unixSocketEnabled() const { return m_unixSocketEnabled; }
    void setUnixSocketEnabled(bool on) { m_unixSocketEnabled = on; }
    const std::string &unixSocketPath() const { return m_unixSocketPath; }
    void setUnixSocketPath(std::string path) { m_unixSocketPath = std::move(path); }
    bool fileWatcherEnabled() const { return m_fileWatcherEnabled; }
    void setFileWatcherEnabled(bool on) { m_fileWatcherEnabled = on; }
    const std::string &watchDirectory() const { return m_watchDirectory; }
    void setWatchDirectory(std::string dir) { m_watchDirectory = std::move(dir); }
    bool serverEnabled() const { return m_serverEnabled; }
    void setServerEnabled(bool on) { m_serverEnabled = on; }
    bool httpServerEnabled() const { return m_httpServerEnabled; }
    void setHttpServerEnabled(bool on) { m_httpServerEnabled = on; }
    std::int64_t totalPushesReceived() const { return m_totalPushesReceived; }
    std::optional<std::chrono::system_clock::time_point> lastPushTime() const { return m_lastPushTime; }

    void start();
    void stop();
    void restart();
    // Any thread, as soon as the program begins to stop: the HTTP server answers every request
    // from now on 503 with Retry-After, and WebSocket pushes are refused, so that no push is
    // answered that the stop would not apply and keep. For good: a stopping program starts over
    // by being started again.
    void beginStopping();
    void saveSettings();

    // Main thread.
    PushResponse handlePush(const PushData &data);
    std::vector<std::string> localPushCardIdentifiers() const;

    enum class PushOffer { taken, unknownCard, full, overBound };
    // Any thread: takes the push (moving it out of `data`) when it names a known push card,
    // there is room in the queue and its card, and all cards, may keep what it carries; it is
    // then applied on the main thread, in order. `bytes` is its size as received. overBound
    // puts why in *refusal: the card keeps what it had.
    PushOffer offerPush(PushData &data, std::size_t bytes, std::string *refusal = nullptr);
    void setWaitingLimits(std::size_t pushes, std::size_t bytes);

    // Borrowed; serves POST /mcp from the next start().
    void setMCPHandler(MCPHandler *handler) { m_mcpHandler = handler; }

    HTTPPushServer *httpServer() const { return m_httpServer.get(); }
    UnixSocketServer *unixSocketServer() const { return m_unixSocketServer.get(); }
    FileWatcher *fileWatcher() const { return m_fileWatcher.get(); }

    // <runtimeDir>/quillpane.sock when the session has a runtime folder (private to the user and
    // cleared at logout); else ~/tmp/quillpane.sock, or /tmp/quillpane.sock when that is too long
    // for a socket address.
    static std::string defaultUnixSocketPath(const std::string &home, const std::string &runtimeDir = {});

signals:
    void changed();

private:
    void loadSettings();
    void refreshPushCards();
    // `claimedBytes`: the push's room was claimed when it was offered.
    PushResponse applyPush(const PushData &data, std::optional<std::size_t> claimedBytes = std::nullopt);
    void applyWaitingPushes();
    // The HTTP server with its routes and WebSocket side, made, used and destroyed on the HTTP
    // thread (members in the order they are made: the later ones use the server).
    struct HttpSide
    {
        std::unique_ptr<HTTPPushServer> server;
        std::unique_ptr<HTTPPushRoutes> routes;
        std::unique_ptr<HTTPPushWebSocket> webSocket;
    };
    bool startHttpServer(std::string *error);
    void stopHttpServer();
    // A server listening on `port` and serving; no server, with *error, when it cannot listen.
    HttpSide listenOn(std::uint16_t port, std::string *error);
    // Runs `work` on the HTTP thread and waits for it.
    void onHttpThread(const std::function<void()> &work);

    Services m_services;
    MCPHandler *m_mcpHandler = nullptr;

    bool m_isRunning = false;
    std::uint16_t m_httpPort = kDefaultHttpPort;
    // The port stored last (or read): what a port that cannot be listened on falls back to.
    std::uint16_t m_acceptedPort = kDefaultHttpPort;
    std::optional<std::string> m_httpPortProblem;
    // Already serving a new port, taken over by the next start of the HTTP server.
    HttpSide m_listening;
    bool m_unixSocketEnabled = true;
    std::string m_unixSocketPath;
    bool m_fileWatcherEnabled = true;
    std::string m_watchDirectory;
    bool m_serverEnabled = false;
    bool m_httpServerEnabled = true;
    std::int64_t m_totalPushesReceived = 0;
    std::optional<std::chrono::system_clock::time_point> m_lastPushTime;

    PushCardIndex m_pushCards;
    struct Waiting
    {
        std::mutex mutex;
        std::vector<PushData> pushes;
        // Beside each push: what its card keeps from it, claimed when it was offered.
        std::vector<std::optional<std::size_t>> claimedBytes;
        std::size_t bytes = 0;
        std::size_t maxPushes = kMaxWaitingPushes;
        std::size_t maxBytes = kMaxWaitingBytes;
        bool applyQueued = false;
    } m_waiting;
    QTimer *m_applyTimer = nullptr;

    // The HTTP thread, started with the first HTTP server; the server, its routes and its
    // WebSocket side are made, used and destroyed there.
    std::unique_ptr<QThread> m_httpThread;
    QObject *m_httpContext = nullptr;
    std::atomic<bool> m_stopping = false;
    // Guards m_httpServer against beginStopping() on another thread while it is swapped.
    std::mutex m_httpServerMutex;
    std::unique_ptr<HTTPPushServer> m_httpServer;
    std::unique_ptr<HTTPPushRoutes> m_routes;
    std::unique_ptr<HTTPPushWebSocket> m_webSocket;
    std::unique_ptr<UnixSocketServer> m_unixSocketServer;
    std::unique_ptr<FileWatcher> m_fileWatcher;
};

} // namespace quillpane
