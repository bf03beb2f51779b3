#pragma once

#include "push/PushListener.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace quillpane {

// One JSON push per connection over a Unix-domain socket, answered with one PushResponse.
// Runs on the main thread with non-blocking sockets. The socket file is private to the
// user (created under a 0077 umask, then chmod 0600) and peers of another uid are refused.
class UnixSocketServer : public QObject, public PushListener
{
    Q_OBJECT
public:
    static constexpr std::size_t kMaxRequestBytes = 65536;
    static constexpr int kNameTooLong = 36; // ENAMETOOLONG on Linux

    explicit UnixSocketServer(std::string path, QObject *parent = nullptr);
    ~UnixSocketServer() override;

    bool start(std::string *error) override;
    void stop() override;
    bool isRunning() const override { return m_running; }

    const std::string &path() const { return m_path; }
    int socketFD() const { return m_socketFD; }
    int lastErrorCode() const { return m_lastErrorCode; }
    // A client that has sent an incomplete request is dropped after this long.
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    // Clients served at once; past it a new one is closed at once.
    static constexpr std::size_t kMaxClients = 128;

    // The reply for one complete request (exposed for tests and fuzzing).
    std::string replyFor(const std::string &bytes) const;

private:
    struct Client;
    void acceptPending();
    void readClient(int fd);
    void finishClient(int fd, bool reply);
    void closeClient(int fd);
    bool fail(std::string *error, int code, const std::string &message);

    std::string m_path;
    int m_socketFD = -1;
    int m_lastErrorCode = 0;
    bool m_running = false;
    std::chrono::milliseconds m_idleTimeout { 10000 };
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

} // namespace quillpane
