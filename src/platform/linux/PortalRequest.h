#pragma once

// One request of an XDG desktop portal: the call returns a request object, and the answer
// comes later as that object's Response signal. Listens on the request's path before the call
// is made (the portal may answer at once) and calls back exactly once.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace quillpane {

class PortalRequest : public QObject
{
    Q_OBJECT

public:
    // response: 0 success, 1 cancelled by the user, 2 otherwise ended; 2 also when the call fails.
    using Done = std::function<void(uint response, const QVariantMap &results)>;

    // Makes `call` with a fresh "handle_token" added to its options argument (the last one,
    // an a{sv}). Deletes itself after calling back.
    static void send(QDBusConnection bus, QDBusMessage call, QVariantMap options, Done done, QObject *context);

    // The token's request path for this connection.
    static QString requestPath(const QDBusConnection &bus, const QString &token);
    static QString newToken();

private slots:
    void onResponse(uint response, const QVariantMap &results);

private:
    PortalRequest(QDBusConnection bus, QString service, Done done, QObject *parent);
    void listen(const QString &path);
    void finish(uint response, const QVariantMap &results);

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    Done m_done;
};

} // namespace quillpane
