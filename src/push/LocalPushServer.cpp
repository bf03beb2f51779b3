#include "push/LocalPushServer.h"

#include "engine/SettingsKeys.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/KeptBytes.h"
#include "model/PushBounds.h"
#include "model/Text.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "platform/AppPaths.h"
#include "platform/PushNotificationPoster.h"
#include "platform/HandOff.h"
#include "platform/RunLater.h"
#include "platform/UserDefaults.h"
#include "push/FileWatcher.h"
#include "push/HTTPPushRoutes.h"
#include "push/HTTPPushServer.h"
#include "push/HTTPPushWebSocket.h"
#include "push/PushTarget.h"
#include "push/UnixSocketServer.h"

#include <QDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace quillpane {

namespace {

// Why the HTTP server cannot listen on `port`, naming it: the error alone does not say which.
std::string portWords(std::uint16_t port, const std::string &error)
{
    const std::string named = "port " + std::to_string(port);
    return error == std::strerror(EADDRINUSE) ? named + " is in use" : named + " cannot be used: " + error;
}

// The same, on a line of its own in the settings.
std::string portProblem(std::uint16_t port, const std::string &error)
{
    std::string text = portWords(port, error);
    text.front() = 'P';
    return text;
}

// Cuts the push to the bounds where it is taken, and says what they left out: the push is
// still taken, and its answer tells the client what the card does not keep.
std::optional<std::string> boundForAnswer(PushData &data)
{
    pushbounds::apply(data);
    return data.cuts.note();
}

} // namespace

std::string LocalPushServer::httpFailure(std::uint16_t port, const std::string &error)
{
    return "HTTP server failed: " + portWords(port, error);
}

std::string LocalPushServer::defaultUnixSocketPath(const std::string &home, const std::string &runtimeDir)
{
    if (!runtimeDir.empty() && runtimeDir.front() == '/') {
        std::string inRuntime = runtimeDir;
        while (inRuntime.size() > 1 && inRuntime.back() == '/')
            inRuntime.pop_back();
        inRuntime += "/quillpane.sock";
        if (text::graphemeCount(inRuntime) < 100)
            return inRuntime;
    }
    std::string path = home + "/tmp" + "/quillpane.sock";
    if (text::graphemeCount(path) >= 100)
        return "/tmp/quillpane.sock";
    return path;
}

LocalPushServer::LocalPushServer(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    m_unixSocketPath = defaultUnixSocketPath(QDir::homePath().toStdString(),
                                             qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString());
    m_watchDirectory = (AppPaths::applicationSupport() + "/push").toStdString();
    loadSettings();
    m_applyTimer = new QTimer(this);
    m_applyTimer->setSingleShot(true);
    m_applyTimer->setInterval(kApplyDelay);
    connect(m_applyTimer, &QTimer::timeout, this, &LocalPushServer::applyWaitingPushes);
    m_services.cards.setPushCardsChangedHandler([this] { refreshPushCards(); });
}

LocalPushServer::~LocalPushServer()
{
    stop();
    m_services.cards.setPushCardsChangedHandler({});
    if (m_listening.server)
        onHttpThread([this] { m_listening = {}; });
    if (m_httpThread) {
        m_httpThread->quit();
        m_httpThread->wait();
        delete m_httpContext; // its thread has ended: nothing of it runs any more
    }
}

void LocalPushServer::loadSettings()
{
    auto boolOr = [this](const char *key, bool fallback) {
        auto v = m_services.defaults.value(key);
        return v && v->is_boolean() ? v->get<bool>() : fallback;
    };
    m_serverEnabled = boolOr(settingskeys::kLocalPushServerEnabled, false);
    m_httpServerEnabled = boolOr(settingskeys::kLocalPushHttpServerEnabled, true);
    if (const auto v = m_services.defaults.value(settingskeys::kLocalPushHttpPort)) {
        // Only a whole number from 1 to 65535 is a port: 0 would have the system pick one
        // that nobody (the settings, the agents' files) knows.
        const auto port = v->is_number() ? json::toInt64(*v) : std::nullopt;
        if (port && *port >= 1 && *port <= std::numeric_limits<std::uint16_t>::max())
            m_httpPort = static_cast<std::uint16_t>(*port);
        else
            printLine("⚠️ The stored HTTP port " + json::dump(*v).substr(0, 40) +
                      " is not a port from 1 to 65535; using " + std::to_string(kDefaultHttpPort));
    }
    m_acceptedPort = m_httpPort;
    m_unixSocketEnabled = boolOr(settingskeys::kLocalPushUnixSocketEnabled, true);
    if (auto v = m_services.defaults.value(settingskeys::kLocalPushUnixSocketPath); v && v->is_string())
        m_unixSocketPath = v->get<std::string>();
    m_fileWatcherEnabled = boolOr(settingskeys::kLocalPushFileWatcherEnabled, true);
    if (auto v = m_services.defaults.value(settingskeys::kLocalPushWatchDirectory); v && v->is_string())
        m_watchDirectory = v->get<std::string>();
}

void LocalPushServer::saveSettings()
{
    m_services.defaults.setBool(settingskeys::kLocalPushServerEnabled, m_serverEnabled);
    m_services.defaults.setBool(settingskeys::kLocalPushHttpServerEnabled, m_httpServerEnabled);
    m_services.defaults.setInteger(settingskeys::kLocalPushHttpPort, m_httpPort);
    m_services.defaults.setBool(settingskeys::kLocalPushUnixSocketEnabled, m_unixSocketEnabled);
    m_services.defaults.setString(settingskeys::kLocalPushUnixSocketPath, m_unixSocketPath);
    m_services.defaults.setBool(settingskeys::kLocalPushFileWatcherEnabled, m_fileWatcherEnabled);
    m_services.defaults.setString(settingskeys::kLocalPushWatchDirectory, m_watchDirectory);
}

void LocalPushServer::start()
{
    if (!m_serverEnabled) {
        printRoutineLine("⏸️ Local Push Server is disabled in settings");
        return;
    }
    if (m_isRunning)
        return;
    printRoutineLine("🚀 Starting Local Push Server...");

    const QString dataDir = AppPaths::applicationSupport();
    if (!QDir().mkpath(dataDir))
        printLine("  ⚠️ Could not create data directory: cannot create " + dataDir.toStdString());

    auto handler = [this](const PushData &data) {
        return handlePush(data);
    };

    if (m_httpServerEnabled) {
        std::string error;
        if (startHttpServer(&error))
            printRoutineLine("  ✓ HTTP server on port " + std::to_string(m_httpPort));
        else
            printLine("  ✗ " + httpFailure(m_httpPort, error));
    }

    if (m_unixSocketEnabled) {
        m_unixSocketServer = std::make_unique<UnixSocketServer>(m_unixSocketPath);
        // The socket's client reads the answer; the refusal is also logged, as the drop
        // folder's is, for a pusher that does not read it.
        m_unixSocketServer->setOnDataReceived([this](const PushData &data) {
            PushResponse response = handlePush(data);
            if (response.overBound)
                printLine("UnixSocket: " + response.message.value_or(std::string()));
            return response;
        });
        std::string error;
        if (m_unixSocketServer->start(&error))
            printRoutineLine("  ✓ Unix socket at " + m_unixSocketPath);
        else
            printLine("  ✗ Unix socket failed: " + error);
    }

    if (m_fileWatcherEnabled) {
        std::string error;
        if (!FileWatcher::createDirectory(m_watchDirectory, &error)) {
            printLine("  ✗ File watcher failed: " + error);
        } else {
            m_fileWatcher = std::make_unique<FileWatcher>(m_watchDirectory);
            m_fileWatcher->setOnDataReceived(handler);
            if (m_fileWatcher->start(&error))
                printRoutineLine("  ✓ File watcher on " + m_watchDirectory);
            else
                printLine("  ✗ File watcher failed: " + error);
        }
    }

    m_isRunning = true;
    printRoutineLine("✅ Local Push Server started");
    emit changed();
}

void LocalPushServer::stop()
{
    if (!m_isRunning)
        return;
    printRoutineLine("🛑 Stopping Local Push Server...");
    if (m_httpServer)
        stopHttpServer();
    if (m_unixSocketServer) {
        m_unixSocketServer->stop();
        m_unixSocketServer.reset();
    }
    if (m_fileWatcher) {
        m_fileWatcher->stop();
        m_fileWatcher.reset();
    }
    m_httpPortProblem.reset();
    // Every push answered is applied, also the ones still waiting.
    applyWaitingPushes();
    m_isRunning = false;
    printRoutineLine("✅ Local Push Server stopped");
    emit changed();
}

void LocalPushServer::restart()
{
    // A new port is listened on before anything else changes: only then is it stored and the
    // old one closed. When it cannot be, the old port keeps serving and stays stored, and so
    // do the agents' files, which follow httpPort().
    std::optional<std::string> refused;
    if (m_serverEnabled && m_httpServerEnabled && m_httpPort != m_acceptedPort) {
        std::string error;
        m_listening = listenOn(m_httpPort, &error);
        if (!m_listening.server) {
            refused = portProblem(m_httpPort, error);
            printLine("  ✗ " + httpFailure(m_httpPort, error));
            m_httpPort = m_acceptedPort;
        }
    }
    m_acceptedPort = m_httpPort;
    saveSettings();
    if (m_serverEnabled) {
        if (m_isRunning)
            stop();
        start();
    } else if (m_isRunning) {
        stop();
    } else {
        // Nothing to stop, but the settings changed: whoever shows them follows.
        emit changed();
    }
    if (refused) {
        m_httpPortProblem = std::move(refused);
        emit changed();
    }
}

bool LocalPushServer::startHttpServer(std::string *error)
{
    refreshPushCards();
    HttpSide side = std::exchange(m_listening, {});
    if (!side.server)
        side = listenOn(m_httpPort, error);
    if (!side.server) {
        m_httpPortProblem = portProblem(m_httpPort, *error);
        return false;
    }
    m_httpPortProblem.reset();
    // The HTTP thread alone touches these while they live, so it takes them in.
    onHttpThread([this, &side] {
        const std::lock_guard lock(m_httpServerMutex);
        if (m_stopping)
            side.server->refuseNewRequests();
        m_httpServer = std::move(side.server);
        m_routes = std::move(side.routes);
        m_webSocket = std::move(side.webSocket);
    });
    return true;
}

LocalPushServer::HttpSide LocalPushServer::listenOn(std::uint16_t port, std::string *error)
{
    if (!m_httpThread) {
        m_httpThread = std::make_unique<QThread>();
        m_httpThread->setObjectName("quillpane-http");
        m_httpThread->start();
        m_httpContext = new QObject;
        m_httpContext->moveToThread(m_httpThread.get());
    }
    const auto pushCards = [this] { return m_pushCards.identifiers(); };
    HttpSide side;
    // Made whole before the HTTP thread runs its loop again: no request finds it half built.
    onHttpThread([&] {
        auto server = std::make_unique<HTTPPushServer>(port);
        if (!server->start(error))
            return;
        side.server = std::move(server);
        side.routes = std::make_unique<HTTPPushRoutes>(
            *side.server, pushCards,
            AgentHookRoutes::Services { m_services.cards, m_services.claudeSessions, m_services.geminiSessions,
                                        m_services.clock });
        // What the fast path cannot take (an unknown card, a full queue), MCP and the agent
        // hooks are handled on the main thread and answered from there, after the pushes
        // answered before them: a client reads what it pushed.
        side.routes->setCardStoreRunner([this](std::function<void()> work) {
            runLater(this, [this, work = std::move(work)] {
                applyWaitingPushes();
                work();
            });
        });
        side.routes->setOnDataReceived([this](const PushData &data) { return handlePush(data); });
        side.routes->setPushOffer([this](PushData &data, std::size_t bytes) -> std::optional<PushResponse> {
            std::string card = data.card;
            std::optional<std::string> note = boundForAnswer(data);
            std::string refusal;
            switch (offerPush(data, bytes, &refusal)) {
            case PushOffer::taken:
                return PushResponse::success(std::move(card), std::move(note));
            case PushOffer::overBound:
                return PushResponse::refused(std::move(refusal));
            case PushOffer::unknownCard:
            case PushOffer::full:
                break;
            }
            return std::nullopt;
        });
        side.routes->setMCPHandler(m_mcpHandler);
        side.webSocket = std::make_unique<HTTPPushWebSocket>(*side.server, pushCards);
        // A WebSocket message is answered in place, so its push is settled here.
        side.webSocket->setPushOffer([this](PushData &data, std::size_t bytes) -> std::optional<PushResponse> {
            if (m_stopping)
                return PushResponse::failure("Quillpane is stopping; try again shortly");
            std::string card = data.card;
            std::optional<std::string> note = boundForAnswer(data);
            std::string refusal;
            switch (offerPush(data, bytes, &refusal)) {
            case PushOffer::taken:
                return PushResponse::success(std::move(card), std::move(note));
            case PushOffer::unknownCard:
                return PushResponse::failure("Card '" + card + "' not found. Create it in Quillpane first.");
            case PushOffer::overBound:
                return PushResponse::refused(std::move(refusal));
            case PushOffer::full:
                break;
            }
            return PushResponse::failure("Too many pushes waiting to be applied; try again shortly");
        });
    });
    return side;
}

void LocalPushServer::stopHttpServer()
{
    onHttpThread([this] {
        m_httpServer->stop();
        m_webSocket.reset();
        m_routes.reset();
        const std::lock_guard lock(m_httpServerMutex);
        m_httpServer.reset();
    });
}

void LocalPushServer::beginStopping()
{
    m_stopping = true;
    const std::lock_guard lock(m_httpServerMutex);
    if (m_httpServer)
        m_httpServer->refuseNewRequests();
}

void LocalPushServer::onHttpThread(const std::function<void()> &work)
{
    // The caller waits until the work is done; Qt orders the two threads unseen by the sanitizer.
    // The work goes as a copy: the other thread never reads this thread's stack.
    int finished = 0;
    QMetaObject::invokeMethod(m_httpContext, handoff::handed([work, &finished] {
                                  work();
                                  handoff::release(&finished);
                              }),
                              Qt::BlockingQueuedConnection);
    handoff::acquire(&finished);
}

void LocalPushServer::refreshPushCards()
{
    m_pushCards.assign(m_services.cards.pushCardIdentifiers());
}

LocalPushServer::PushOffer LocalPushServer::offerPush(PushData &data, std::size_t bytes, std::string *refusal)
{
    if (!m_pushCards.contains(data.card))
        return PushOffer::unknownCard;
    // Only a push with data replaces what its card keeps; it is measured here, off the main thread.
    std::optional<std::size_t> kept;
    if (data.items || data.value)
        kept = pushbounds::keptBytes(data);
    bool queueApply = false;
    {
        const std::lock_guard lock(m_waiting.mutex);
        if (m_waiting.pushes.size() >= m_waiting.maxPushes || bytes > m_waiting.maxBytes - std::min(m_waiting.bytes, m_waiting.maxBytes))
            return PushOffer::full;
        // Claimed only once it will be queued: a claim counts at once.
        if (kept) {
            CardBudget::Claim claim = m_services.cards.claimPush(data.card, *kept);
            if (claim.outcome == CardBudget::Claim::Outcome::unknownCard)
                return PushOffer::unknownCard;
            if (claim.outcome == CardBudget::Claim::Outcome::refused) {
                if (refusal)
                    *refusal = std::move(claim.message);
                return PushOffer::overBound;
            }
        }
        m_waiting.pushes.push_back(std::move(data));
        m_waiting.claimedBytes.push_back(kept);
        m_waiting.bytes += bytes;
        queueApply = !m_waiting.applyQueued;
        m_waiting.applyQueued = true;
    }
    if (queueApply) {
        runLater(this, [this] {
            if (!m_applyTimer->isActive())
                m_applyTimer->start();
        });
    }
    return PushOffer::taken;
}

void LocalPushServer::setWaitingLimits(std::size_t pushes, std::size_t bytes)
{
    const std::lock_guard lock(m_waiting.mutex);
    m_waiting.maxPushes = pushes;
    m_waiting.maxBytes = bytes;
}

void LocalPushServer::applyWaitingPushes()
{
    std::vector<PushData> pushes;
    std::vector<std::optional<std::size_t>> claimedBytes;
    {
        const std::lock_guard lock(m_waiting.mutex);
        pushes.swap(m_waiting.pushes);
        claimedBytes.swap(m_waiting.claimedBytes);
        m_waiting.bytes = 0;
        m_waiting.applyQueued = false;
    }
    if (pushes.empty())
        return;
    for (std::size_t i = 0; i < pushes.size(); ++i)
        applyPush(pushes[i], claimedBytes[i]);
    emit changed();
}

PushResponse LocalPushServer::handlePush(const PushData &data)
{
    // Pushes answered earlier go first, so one card's values land in the order they came.
    applyWaitingPushes();
    PushResponse response = applyPush(data);
    if (response.status == "ok")
        emit changed();
    return response;
}

PushResponse LocalPushServer::applyPush(const PushData &data, std::optional<std::size_t> claimedBytes)
{
    // The index follows the store as it changes; a store that does not report its changes
    // is asked directly.
    const auto known = [&] {
        if (m_pushCards.contains(data.card))
            return true;
        const auto ids = m_services.cards.pushCardIdentifiers();
        return std::find(ids.begin(), ids.end(), data.card) != ids.end();
    };
    if (!known())
        return PushResponse::failure("Card '" + data.card + "' not found. Create it in Quillpane first.");

    // Cut here rather than by the card store, so that the answer says what was left out. A
    // push claimed from the server's thread was cut there.
    std::optional<PushData> cut;
    if (!claimedBytes && !pushbounds::isWithin(data)) {
        cut = data;
        pushbounds::apply(*cut);
    }
    const PushData &push = cut ? *cut : data;
    if (claimedBytes) {
        m_services.cards.handleClaimedPush(push, *claimedBytes);
    } else if (push.items || push.value) {
        // Refused as a whole: nothing of it is counted or shown.
        if (auto refusal = m_services.cards.handlePush(push, false))
            return PushResponse::refused(std::move(*refusal));
    }
    if (m_totalPushesReceived < std::numeric_limits<std::int64_t>::max())
        ++m_totalPushesReceived;
    m_lastPushTime = m_services.clock.now();
    if (push.notification && m_services.notifications) {
        // Posted after the reply is built, as a separate turn of the loop.
        PushNotification notification = *push.notification;
        runLater(this, [this, notification] {
            if (m_services.notifications)
                m_services.notifications->post(notification);
        });
    }
    return PushResponse::success(push.card, push.cuts.note());
}

std::vector<std::string> LocalPushServer::localPushCardIdentifiers() const
{
    return m_services.cards.pushCardIdentifiers();
}

} // namespace quillpane
