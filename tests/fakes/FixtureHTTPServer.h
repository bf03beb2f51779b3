#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of outgoing requests: plain or TLS (with a
// certificate chain made by the test), one request per connection, answers built by a handler.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>
#include <utility>

namespace quillpane {

struct FixtureRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray &name) const;
    QByteArray path() const { return target.split('?').value(0); }
};

struct FixtureResponse
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0; // wait before answering
    bool hang = false; // never answer

    static FixtureResponse text(int status, QByteArray body);
    static FixtureResponse json(int status, QByteArray body);
    static FixtureResponse redirect(int status, QByteArray location);
};

class FixtureHTTPServer : public QTcpServer
{
    Q_OBJECT
public:
    using Handler = std::function<FixtureResponse(const FixtureRequest &)>;

    explicit FixtureHTTPServer(Handler handler = {}, QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a free port; with a chain (leaf first) and key it speaks TLS.
    bool start();
    bool startTLS(const QList<QSslCertificate> &chain, const QSslKey &key);

    // "http(s)://<host>:<port><path>".
    QString url(const QString &path = "/", const QString &host = "127.0.0.1") const;

    Handler handler;
    QList<FixtureRequest> requests;
    int connections = 0;
    int answers = 0; // answers that fell due, written unless the client had gone

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);

    bool m_tls = false;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
};

} // namespace quillpane
