#pragma once

// Test helpers that drive the Qt event loop instead of sleeping.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillpane::test {

// Drives the event loop until the condition holds; the deadline only guards against a hang.
inline bool waitFor(const std::function<bool()> &condition, int guardMs = 5000)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
        EXPECT_TRUE(waitFor([this] { return socket->state() == QAbstractSocket::ConnectedState; }));
    }
    void send(const std::string &bytes)
    {
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        waitFor([this] { return socket->bytesToWrite() == 0; });
        settle();
    }
    bool waitClosed()
    {
        return waitFor([this] { return closed; });
    }
    std::string text() const { return received.toStdString(); }
};

} // namespace quillpane::test
