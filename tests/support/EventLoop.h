#pragma once

// Test helpers that drive the Qt event loop instead of sleeping.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillpane::test {

// Serves the event loop until `done()` holds or the deadline passes; true when it held. The
// deadline only guards against a hang: it returns as soon as `done()` holds, so the default is
// generous enough for a machine busy with other work.
template<typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    QDeadlineTimer timer(deadline);
    while (!done()) {
        if (timer.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// A loopback port nothing listens on right now.
inline std::uint16_t freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Lets both ends of a loopback connection exchange what is pending, without a clock.
inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A raw loopback TCP client that collects everything the server sends.
struct LoopbackClient
{
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;
    bool closed = false;

    explicit LoopbackClient(std::uint16_t port)
    {
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
        QObject::connect(socket.get(), &QTcpSocket::disconnected, [this] { closed = true; });
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(waitUntil([this] { return socket->state() == QAbstractSocket::ConnectedState; }));
    }
    void send(const std::string &bytes)
    {
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        waitUntil([this] { return socket->bytesToWrite() == 0; });
        settle();
    }
    bool waitClosed()
    {
        return waitUntil([this] { return closed; });
    }
    std::string text() const { return received.toStdString(); }
};

} // namespace quillpane::test
