/*
 * Serves one HTTP/1.1 request per accepted socket on loopback. serve() collects bytes until the
 * headers and the Content-Length body have arrived, records the request, asks the handler for a
 * response, and writes it after delayMs before closing. For TLS, each socket gets the stored chain
 * and key.
 */
#include "FixtureHTTPServer.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace quillpane {

std::optional<QByteArray> FixtureRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

FixtureResponse FixtureResponse::text(int status, QByteArray body)
{
    FixtureResponse r;
    r.status = status;
    r.headers = { { "Content-Type", "text/plain" } };
    r.body = std::move(body);
    return r;
}

FixtureResponse FixtureResponse::json(int status, QByteArray body)
{
    FixtureResponse r;
    r.status = status;
    r.headers = { { "Content-Type", "application/json" } };
    r.body = std::move(body);
    return r;
}

FixtureResponse FixtureResponse::redirect(int status, QByteArray location)
{
    FixtureResponse r;
    r.status = status;
    r.headers = { { "Location", std::move(location) } };
    return r;
}

FixtureHTTPServer::FixtureHTTPServer(Handler h, QObject *parent)
    : QTcpServer(parent)
    , handler(std::move(h))
{
}

bool FixtureHTTPServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

bool FixtureHTTPServer::startTLS(const QList<QSslCertificate> &chain, const QSslKey &key)
{
    m_tls = true;
    m_chain = chain;
    m_key = key;
    return start();
}

QString FixtureHTTPServer::url(const QString &path, const QString &host) const
{
    // The host only changes the text of the URL; the server always listens on 127.0.0.1.
    return QStringLiteral("%1://%2:%3%4").arg(m_tls ? "https" : "http", host).arg(serverPort()).arg(path);
}

void FixtureHTTPServer::incomingConnection(qintptr descriptor)
{
    ++connections;
    if (!m_tls) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificateChain(m_chain);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // A failed TLS handshake deletes the socket, yet it still counts in connections.
    connect(socket, &QSslSocket::errorOccurred, socket, [socket] { socket->deleteLater(); });
    serve(socket);
    // serve() is wired before encryption starts, so readyRead delivers decrypted request bytes.
    socket->startServerEncryption();
}

void FixtureHTTPServer::serve(QTcpSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    // Per-connection state is shared with the lambda and lives as long as the connection does.
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
        buffer->append(socket->readAll());
        // Once answered, any later bytes are ignored, which keeps one request per connection.
        if (*answered)
            return;
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        FixtureRequest request;
        // Splitting on '\n' and then trimming each line removes the trailing '\r'; lines without a
        // name before a colon are skipped.
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({ name, value });
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // With the blank line at offset 40 and a Content-Length of 5, the request is ready at 49
        // bytes, and the body is bytes 44 to 48.
        if (buffer->size() < end + 4 + contentLength)
            return;
        request.body = buffer->mid(end + 4, contentLength);
        *answered = true;
        // The request is recorded before the handler runs, so even a hung request appears in
        // requests.
        requests.append(request);

        const FixtureResponse response = handler ? handler(request) : FixtureResponse::text(200, "ok");
        // A hung request is never answered, and the socket stays open until the client leaves.
        if (response.hang)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Fixture\r\n";
        for (const auto &[name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        // Content-Length and Connection: close are always appended after the handler's own
        // headers.
        out +=
            "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += response.body;
        // The socket deletes itself on disconnect, so the delayed write checks this guard first.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, out] {
            // answers counts every response that fell due, even when the client has already gone.
            ++answers;
            if (!guard)
                return;
            guard->write(out);
            guard->disconnectFromHost();
        });
    });
}

} // namespace quillpane
