#include "push/UnixSocketServer.h"

#include "model/Json.h"
#include "model/Text.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/InvalidJSONMessage.h"
#include "push/JSONStreamScanner.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillpane {

struct UnixSocketServer::Client
{
    std::string buffer;
    JSONStreamScanner scanner { static_cast<std::size_t>(json::kMaxDepth) };
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer idle;
};

UnixSocketServer::UnixSocketServer(std::string path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
}

UnixSocketServer::~UnixSocketServer()
{
    // The owner stops the server first; closing descriptors here only avoids leaks.
    for (auto &[fd, client] : m_clients)
        ::close(fd);
    m_clients.clear();
    m_acceptNotifier.reset();
    if (m_socketFD >= 0)
        ::close(m_socketFD);
}

bool UnixSocketServer::fail(std::string *error, int code, const std::string &message)
{
    m_lastErrorCode = code;
    if (error)
        *error = message;
    return false;
}

bool UnixSocketServer::start(std::string *error)
{
    if (m_running)
        return fail(error, EALREADY, "Server already running");

    std::error_code ec;
    const std::filesystem::path socketPath(m_path);
    if (socketPath.has_parent_path()) {
        std::filesystem::create_directories(socketPath.parent_path(), ec);
        if (ec)
            return fail(error, ec.value(), ec.message());
    }
    ::unlink(m_path.c_str());

    m_socketFD = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socketFD < 0) {
        int err = errno;
        m_socketFD = -1;
        return fail(error, err, "Failed to create socket");
    }

    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // Keep the historical 103-byte limit so paths behave alike everywhere.
    if (m_path.size() + 1 > 104) {
        ::close(m_socketFD);
        m_socketFD = -1;
        return fail(error, kNameTooLong, "Socket path too long (max 104 chars)");
    }
    std::memcpy(addr.sun_path, m_path.c_str(), m_path.size() + 1);

    // Create the file already private, so no other user can connect between bind and chmod.
    const mode_t oldMask = ::umask(0077);
    const int bound = ::bind(m_socketFD, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    const int bindErr = errno;
    ::umask(oldMask);
    if (bound != 0) {
        ::close(m_socketFD);
        m_socketFD = -1;
        return fail(error, bindErr, std::string("Failed to bind: ") + std::strerror(bindErr));
    }
    if (::listen(m_socketFD, 5) != 0) {
        int err = errno;
        ::close(m_socketFD);
        m_socketFD = -1;
        return fail(error, err, "Failed to listen");
    }
    ::chmod(m_path.c_str(), 0600);

    m_running = true;
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_socketFD, QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void UnixSocketServer::stop()
{
    m_running = false;
    m_acceptNotifier.reset();
    if (m_socketFD >= 0) {
        ::close(m_socketFD);
        m_socketFD = -1;
    }
    ::unlink(m_path.c_str());
    // Requests already received are complete by the time they reach the handler (it runs
    // synchronously on this thread), so pending clients only lose an unfinished request.
    for (auto &[fd, client] : m_clients)
        ::close(fd);
    m_clients.clear();
}

void UnixSocketServer::acceptPending()
{
    while (m_socketFD >= 0) {
        int fd = ::accept4(m_socketFD, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: nothing more to accept now
        }
        ucred cred {};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        if (m_clients.size() >= kMaxClients) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(client->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { readClient(fd); });
        client->idle.setSingleShot(true);
        client->idle.setInterval(m_idleTimeout);
        connect(&client->idle, &QTimer::timeout, this, [this, fd] { closeClient(fd); });
        client->idle.start();
        m_clients.emplace(fd, std::move(client));
    }
}

void UnixSocketServer::readClient(int fd)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    Client &client = *it->second;
    char chunk[16384];
    for (;;) {
        const std::size_t room = kMaxRequestBytes - client.buffer.size();
        ssize_t n = ::recv(fd, chunk, std::min(room, sizeof chunk), 0);
        if (n > 0) {
            const std::string_view received(chunk, static_cast<std::size_t>(n));
            client.buffer.append(received);
            const auto state = client.scanner.feed(received);
            // Bytes that can no longer become one JSON value are answered at once.
            if (state == JSONStreamScanner::State::InvalidEncoding ||
                state == JSONStreamScanner::State::InvalidJSON || client.buffer.size() >= kMaxRequestBytes)
                return finishClient(fd, true);
            continue;
        }
        if (n == 0) // end of stream: answer what arrived, if anything
            return finishClient(fd, !client.buffer.empty());
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        return closeClient(fd);
    }
    // A request is complete as soon as the bytes form one JSON value; clients need not
    // close their writing side, and a request split across writes is not cut short.
    if (client.scanner.state() == JSONStreamScanner::State::Complete)
        return finishClient(fd, true);
    client.idle.start();
}

void UnixSocketServer::finishClient(int fd, bool reply)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    std::string request = std::move(it->second->buffer);
    it->second->notifier->setEnabled(false);
    if (reply) {
        const std::string answer = replyFor(request);
        if (!answer.empty())
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    closeClient(fd);
}

void UnixSocketServer::closeClient(int fd)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    // The notifier must go before its descriptor is closed.
    std::unique_ptr<Client> client = std::move(it->second);
    m_clients.erase(it);
    client->notifier.reset();
    ::close(fd);
}

std::string UnixSocketServer::replyFor(const std::string &bytes) const
{
    if (!text::isValidUtf8(bytes))
        return json::dump(toJson(PushResponse::failure("Invalid data")));
    PushData data;
    try {
        data = PushData::fromText(bytes);
    } catch (const std::exception &e) {
        // Read up to its bound and still not whole: the client learns why, not a parse error.
        if (bytes.size() >= kMaxRequestBytes)
            return json::dump(toJson(PushResponse::failure(
                "Request too large: the Unix socket takes " + std::to_string(kMaxRequestBytes / 1024) +
                " KiB at most; push larger bodies over HTTP")));
        return json::dump(toJson(PushResponse::failure(invalidJSONMessage(e))));
    }
    if (!m_onDataReceived)
        return json::dump(toJson(PushResponse::failure("Server not ready")));
    return json::dump(toJson(m_onDataReceived(data)));
}

} // namespace quillpane
