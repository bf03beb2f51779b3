/*
 * Sends one portal call and turns its later Response signal into a single callback. send() creates
 * a PortalRequest that deletes itself, adds a fresh token to the options and subscribes on the
 * token's path before the call goes out. If the reply names another path, listen() moves the
 * subscription there. finish() is the one exit for both a Response and a failed call.
 */
#include "platform/linux/PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace quillpane {

namespace {
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
}

QString PortalRequest::newToken()
{
    return QStringLiteral("quillpane_") + QUuid::createUuid().toString(QUuid::Id128);
}

// The path is the portal's fixed request prefix, then the connection's unique name with the colon
// dropped and dots made underscores, then the token.
QString PortalRequest::requestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService(); // ":1.42" -> "1_42"
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
}

PortalRequest::PortalRequest(QDBusConnection bus, QString service, Done done, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
    , m_done(std::move(done))
{
}

void PortalRequest::send(QDBusConnection bus, QDBusMessage call, QVariantMap options, Done done, QObject *context)
{
    // Parented to context, so a request whose answer never comes is deleted along with context;
    // the watcher in turn is parented to the request.
    auto *request = new PortalRequest(bus, call.service(), std::move(done), context);
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    request->listen(requestPath(bus, token));
    QList<QVariant> arguments = call.arguments();
    // The options map goes last, so `call` must already hold every other argument the method
    // takes.
    arguments.append(options);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        // A failed call reports 2 with empty results, the same code the portal uses for an ended
        // request.
        if (reply.isError())
            return request->finish(2, {});
        // Portals older than the token convention answer on a path of their own choice.
        if (reply.value().path() != request->m_path)
            request->listen(reply.value().path());
    });
}

void PortalRequest::listen(const QString &path)
{
    // The old path's subscription is dropped first, so a move to the reply's path leaves exactly
    // one connection.
    if (!m_path.isEmpty())
        m_bus.disconnect(m_service, m_path, kRequestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
    m_path = path;
    m_bus.connect(m_service, m_path, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    finish(response, results);
}

void PortalRequest::finish(uint response, const QVariantMap &results)
{
    // An empty m_done means the callback already ran; a late Response or error after that stops
    // here.
    if (!m_done)
        return;
    auto done = std::move(m_done);
    m_done = nullptr; // exactly once
    m_bus.disconnect(m_service, m_path, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    // Deletion is only scheduled, so the object stays alive while the callback below runs.
    deleteLater();
    done(response, results);
}

} // namespace quillpane
