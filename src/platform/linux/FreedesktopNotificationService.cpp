/*
 * Shows the program's notifications through the freedesktop Notifications service on the session
 * bus and routes clicks on them back. send() turns a push into a Request. deliver() asks the
 * server once whether bodies are markup, and notify() sends the Notify call and records the
 * returned id in m_delivered. ActionInvoked for that id runs the waiting open-URL or open-card
 * action once. NotificationClosed forgets the id, the waiting action and any image file.
 */
#include "platform/linux/FreedesktopNotificationService.h"

#include "model/ConsoleLog.h"

#include "model/Text.h"
#include "model/Uuid.h"
#include "platform/AppNotificationCenter.h"
#include "platform/DesktopEntry.h"
#include "platform/RemoteNotificationHandler.h"
#include "platform/UrlOpener.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>

#include <cstdio>
#include <memory>

namespace quillpane {

namespace {

// The userInfo key whose presence gives a notification a clickable default action; its value is
// the identifier under which the action waits.
constexpr char kActionIdKey[] = "actionID";
constexpr char kDefaultAction[] = "default";

void logLine(const std::string &line)
{
    printLine(line);
}

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Escapes &, < and > only when the server reads bodies as markup, so the text shows as written
// either way.
QString bodyText(const QString &text, bool markup)
{
    return markup ? text.toHtmlEscaped() : text;
}

} // namespace

// Maps a request onto the Notify method's arguments. A non-empty subtitle and body become the
// body's lines in that order: subtitle "A" and body "B" give "A\nB", and neither gives an empty
// body.
NotifyCall notifyCallFor(const NotificationService::Request &request, const NotifyExtras &extras,
                         bool bodyMarkup)
{
    NotifyCall call;
    call.appName = QStringLiteral("Quillpane");
    // The icon and the entry let the desktop show, group and manage our notifications.
    call.appIcon = QString::fromLatin1(desktopEntry::kId);
    call.hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(desktopEntry::kId));
    call.summary = qs(request.title); // the summary is never read as markup
    // The server has no subtitle line: it leads the body.
    QStringList lines;
    if (request.subtitle && !request.subtitle->empty())
        lines << bodyText(qs(*request.subtitle), bodyMarkup);
    if (request.body && !request.body->empty())
        lines << bodyText(qs(*request.body), bodyMarkup);
    call.body = lines.join(QLatin1Char('\n'));
    // Only requests carrying the action key get an action, with key "default" and label "Open";
    // onActionInvoked answers to that key alone.
    if (request.userInfo.count(kActionIdKey))
        call.actions = { QString::fromLatin1(kDefaultAction), QStringLiteral("Open") };
    // A named sound wins over silence; with neither a sound nor the silent flag, no sound hint is
    // sent and the server chooses.
    if (request.sound)
        call.hints.insert(QStringLiteral("sound-name"), qs(*request.sound));
    else if (extras.silent)
        call.hints.insert(QStringLiteral("suppress-sound"), true);
    if (extras.imagePath)
        call.hints.insert(QStringLiteral("image-path"),
                          QUrl::fromLocalFile(*extras.imagePath).toString(QUrl::FullyEncoded));
    return call;
}

// Converts a pushed notification into a request. An emoji, when present, leads the title followed
// by a space. A sound spelt "default" in any letter case is dropped, so the server plays its own.
NotificationService::Request requestForPush(const PushNotification &notification,
                                            const std::string &identifier)
{
    NotificationService::Request request;
    request.identifier = identifier;
    request.title = notification.emoji ? *notification.emoji + " " + notification.title : notification.title;
    request.body = notification.body;
    request.subtitle = notification.subtitle;
    // Absent means the default sound; a name is kept as written.
    if (notification.sound && text::toLower(*notification.sound) != "default")
        request.sound = notification.sound;
    // Only pushes with something to open get the action key, set to their own identifier, which
    // send() also uses as the m_pendingActions key.
    if (notification.openURL || notification.openCard)
        request.userInfo[kActionIdKey] = identifier;
    return request;
}

FreedesktopNotificationService::FreedesktopNotificationService(QDBusConnection bus, AppNotificationCenter &center,
                                                               QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_center(center)
{
    // On a disconnected bus no signals are connected, and deliver() and authorizationStatus()
    // answer with failure.
    if (m_bus.isConnected()) {
        // Only the server's own signals count: any program on the bus can send these.
        m_bus.connect(kServiceName, kObjectPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kServiceName, kObjectPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
    }
}

// Answers authorized as soon as one of three checks succeeds, tried in order: the service name has
// an owner, the name is activatable, or GetServerInformation gets a reply. Each failure moves on
// to the next check, and the last failure answers denied.
void FreedesktopNotificationService::authorizationStatus(std::function<void(AuthorizationStatus)> done)
{
    if (!m_bus.isConnected())
        return done(AuthorizationStatus::denied);
    // A running server owns the name; servers that D-Bus starts on demand (dunst, mako,
    // xfce4-notifyd) are only activatable until the first notification; a bus that hides
    // both (a sandbox proxy) still routes a call to the server.
    auto shared = std::make_shared<std::function<void(AuthorizationStatus)>>(std::move(done));
    // done lives in a shared pointer so the copies of answer held by each pending step all call
    // the same callback.
    auto answer = [shared](bool available) {
        (*shared)(available ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
    };
    auto askServer = [this, answer] {
        QDBusMessage info = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterface,
                                                           QStringLiteral("GetServerInformation"));
        callBus(info, [answer](const QDBusMessage &reply) { answer(reply.type() == QDBusMessage::ReplyMessage); });
    };
    auto askActivatable = [this, answer, askServer] {
        callBus(busMethod("ListActivatableNames"), [answer, askServer](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                reply.arguments().first().toStringList().contains(QString::fromLatin1(kServiceName)))
                return answer(true);
            askServer();
        });
    };
    QDBusMessage owner = busMethod("NameHasOwner");
    owner << QString::fromLatin1(kServiceName);
    callBus(owner, [answer, askActivatable](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().first().toBool())
            return answer(true);
        askActivatable();
    });
}

QDBusMessage FreedesktopNotificationService::busMethod(const char *method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
}

void FreedesktopNotificationService::callBus(const QDBusMessage &message,
                                             std::function<void(const QDBusMessage &reply)> done)
{
    // Replies, errors and timeouts after kQueryTimeoutMs all arrive as the watcher's reply
    // message; callers tell them apart by its type.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kQueryTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher *w) {
                // deleteLater because the watcher is still emitting finished.
                w->deleteLater();
                done(w->reply());
            });
}

void FreedesktopNotificationService::requestAuthorization(std::function<void(bool, Error)> done)
{
    // Permission is simply the server's availability; no error is ever passed.
    authorizationStatus([done = std::move(done)](AuthorizationStatus status) {
        done(status == AuthorizationStatus::authorized, std::nullopt);
    });
}

void FreedesktopNotificationService::add(const Request &request, std::function<void(Error)> done)
{
    deliver(request, NotifyExtras {}, std::move(done));
}

void FreedesktopNotificationService::deliver(const Request &request, const NotifyExtras &extras,
                                             std::function<void(Error)> done)
{
    // Without a session bus, the error carries the bus's last error message and nothing is queued.
    if (!m_bus.isConnected())
        return done(std::string("No session bus: ") + m_bus.lastError().message().toStdString());
    // Once a capabilities reply has been read, later deliveries go straight to notify(). After a
    // failed query m_bodyMarkup stays unset, so the next delivery asks again.
    if (m_bodyMarkup)
        return notify(request, extras, std::move(done));
    // Learn once whether the body is read as markup, so pushed texts show as written.
    QDBusMessage ask = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterface,
                                                      QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request, extras, done = std::move(done)](QDBusPendingCallWatcher *w) mutable {
                w->deleteLater();
                QDBusPendingReply<QStringList> reply = *w;
                if (reply.isError()) {
                    // Assume markup: escaped text reads the same on a server that shows it raw
                    // only for &, < and >, which is rarer than the harm of live markup.
                    notify(request, extras, std::move(done));
                    return;
                }
                // The server's capability list decides, for every later notification, whether
                // bodies are escaped.
                m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                notify(request, extras, std::move(done));
            });
}

void FreedesktopNotificationService::notify(const Request &request, const NotifyExtras &extras,
                                            std::function<void(Error)> done)
{
    // With no capability answer yet, bodies are escaped as for a markup server.
    const NotifyCall call = notifyCallFor(request, extras, m_bodyMarkup.value_or(true));
    QDBusMessage message =
        QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterface, QStringLiteral("Notify"));
    message << call.appName << call.replacesId << call.appIcon << call.summary << call.body << call.actions
            << call.hints << call.expireTimeout;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    // What is needed to act on a click or clean up on close is captured now, and later keyed by
    // the id the server returns.
    Delivered delivered { request.identifier, std::nullopt, extras.imagePath, request.userInfo };
    if (const auto it = request.userInfo.find(kActionIdKey); it != request.userInfo.end())
        delivered.actionId = it->second;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, delivered, done = std::move(done)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    const QDBusError error = reply.error();
                    done((error.message().isEmpty() ? error.name() : error.message()).toStdString());
                    return;
                }
                m_delivered[reply.value()] = delivered;
                done(std::nullopt);
            });
}

void FreedesktopNotificationService::send(const PushNotification &notification)
{
    // Routine: one per pushed notification, shown with --verbose.
    printRoutineLine("NotificationService: send() called \u2014 \"" + notification.title + "\"");
    const std::string identifier = Uuid::random().toString();
    const Request request = requestForPush(notification, identifier);
    NotifyExtras extras;
    // A push with no sound at all asks the server for silence. One spelt "default" leaves
    // request.sound empty but is not silent, so the server's own sound plays.
    extras.silent = !notification.sound;
    // The icon image is written only when a writer is installed; its file is removed again on
    // failure or when the notification closes.
    if (notification.icon && m_symbolImageWriter)
        extras.imagePath = m_symbolImageWriter(qs(*notification.icon));
    // The push is kept under its identifier so that a click can later run its open-URL or
    // open-card action.
    if (request.userInfo.count(kActionIdKey))
        m_pendingActions[identifier] = notification;
    deliver(request, extras, [this, identifier, imagePath = extras.imagePath](const Error &error) {
        if (!error)
            return;
        logLine("NotificationService: Failed to send notification - " + *error);
        // Nothing was shown, so nothing can be clicked or closed: drop what waited for that.
        m_pendingActions.erase(identifier);
        if (imagePath)
            QFile::remove(*imagePath);
    });
}

// Runs the waiting action for the identifier, if any. The user info then goes to the remote
// handler whether or not an action ran.
void FreedesktopNotificationService::handleNotificationResponse(
    const std::optional<std::string> &actionIdentifier, const std::map<std::string, std::string> &userInfo)
{
    if (const auto it = actionIdentifier ? m_pendingActions.find(*actionIdentifier) : m_pendingActions.end();
        it != m_pendingActions.end()) {
        const PushNotification notification = it->second;
        m_pendingActions.erase(it); // the action runs once
        if (notification.openURL && m_urlOpener)
            m_urlOpener->open(QUrl(qs(*notification.openURL), QUrl::StrictMode));
        if (notification.openCard) {
            // The card opens by posting openCardFromNotification with the card id in its user
            // info, for the center's observers to handle.
            m_center.post(
                openCardFromNotification,
                { { QString::fromLatin1(userInfoKey::cardId), qs(*notification.openCard) } });
        }
    }
    if (m_remoteHandler)
        m_remoteHandler->handleRemoteNotification(Json(userInfo));
}

void FreedesktopNotificationService::onActionInvoked(uint id, const QString &actionKey)
{
    const auto it = m_delivered.find(id);
    // Only the default action of a notification this service delivered counts; other keys and
    // unknown ids are ignored.
    if (it == m_delivered.end() || actionKey != QLatin1String(kDefaultAction))
        return;
    const Delivered delivered = it->second; // the handlers may close it
    handleNotificationResponse(delivered.actionId, delivered.userInfo);
}

void FreedesktopNotificationService::onNotificationClosed(uint id, uint /*reason*/)
{
    forget(id);
}

// Drops all state kept for a delivered id: its waiting action, its image file and the entry
// itself. Ids never delivered, or already forgotten, are ignored.
void FreedesktopNotificationService::forget(uint id)
{
    const auto it = m_delivered.find(id);
    if (it == m_delivered.end())
        return;
    if (it->second.actionId)
        m_pendingActions.erase(*it->second.actionId);
    if (it->second.imagePath)
        QFile::remove(*it->second.imagePath);
    m_delivered.erase(it);
}

} // namespace quillpane
