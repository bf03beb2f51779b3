#pragma once

// User notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). Turns pushed notifications into
// server notifications and routes a click on one back into the program: it opens the
// notification's link and asks the main window to show the card it names.

#include "model/records/PushNotification.h"
#include "platform/NotificationService.h"
#include "platform/PushNotificationPoster.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quillpane {

class AppNotificationCenter;
class RemoteNotificationHandler;
class UrlOpener;

// The arguments of one Notify call, in the call's order.
struct NotifyCall
{
    QString appName;
    std::uint32_t replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    std::int32_t expireTimeout = -1;
};

// What a server notification carries beyond the shared request.
struct NotifyExtras
{
    std::optional<QString> imagePath; // a PNG file shown as the notification's image
    bool silent = false; // no sound at all (a push that names none)
};

// The Notify arguments of a request. The "default" action (the click) is offered only when
// the request carries an "actionID"; body texts are escaped when the server reads markup.
NotifyCall notifyCallFor(const NotificationService::Request &request, const NotifyExtras &extras,
                         bool bodyMarkup);

// The request of a pushed notification under that identifier: the emoji before the title,
// "default" (any letter case) as the default sound, "actionID" only with a link or a card.
NotificationService::Request requestForPush(const PushNotification &notification,
                                            const std::string &identifier);

class FreedesktopNotificationService : public QObject,
                                       public NotificationService,
                                       public PushNotificationPoster
{
    Q_OBJECT

public:
    static constexpr char kServiceName[] = "org.freedesktop.Notifications";
    static constexpr char kObjectPath[] = "/org/freedesktop/Notifications";
    static constexpr char kInterface[] = "org.freedesktop.Notifications";

    // Writes a PNG of the named symbol to a new temporary file and returns its path, or
    // nothing when the name draws nothing.
    using SymbolImageWriter = std::function<std::optional<QString>(const QString &symbol)>;

    // A clicked notification that opens a card is posted on `center`, which outlives the service.
    FreedesktopNotificationService(QDBusConnection bus, AppNotificationCenter &center, QObject *parent = nullptr);

    // Authorised while some program owns the server name, D-Bus can start one on demand, or
    // the server answers GetServerInformation; otherwise (or without a bus), denied. There is no permission prompt, so asking grants exactly when it is authorised.
    void authorizationStatus(std::function<void(AuthorizationStatus)> done) override;
    void requestAuthorization(std::function<void(bool granted, Error error)> done) override;
    // A failing Notify call reports the D-Bus error text.
    void add(const Request &request, std::function<void(Error)> done) override;

    // Sends a pushed notification; failures are printed, the caller is not told.
    void send(const PushNotification &notification);
    void post(const PushNotification &notification) override { send(notification); }

    // Runs the pending action of a clicked notification once: hands its link to the URL
    // opener (whose rule decides whether and how it opens), then posts openCardFromNotification for its card. Then hands the
    // notification's userInfo to the remote-notification handler, if one is set. Only
    // notifications with a link or a card offer the click, so only they get here.
    void handleNotificationResponse(const std::optional<std::string> &actionIdentifier,
                                    const std::map<std::string, std::string> &userInfo = {});

    // Borrowed; null for none. It must outlive the service or be unset first.
    void setRemoteNotificationHandler(RemoteNotificationHandler *handler) { m_remoteHandler = handler; }

    // Borrowed; null (the default) opens no link. It must outlive the service or be unset first.
    void setUrlOpener(UrlOpener *opener) { m_urlOpener = opener; }
    // Without a writer, icons are left out.
    void setSymbolImageWriter(SymbolImageWriter writer) { m_symbolImageWriter = std::move(writer); }

    std::size_t pendingActionCount() const { return m_pendingActions.size(); }
    // Notifications the server has given an id for and not yet reported closed.
    std::size_t shownCount() const { return m_delivered.size(); }

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Delivered
    {
        std::string identifier;
        std::optional<std::string> actionId;
        std::optional<QString> imagePath;
        std::map<std::string, std::string> userInfo;
    };

    void deliver(const Request &request, const NotifyExtras &extras, std::function<void(Error)> done);
    void notify(const Request &request, const NotifyExtras &extras, std::function<void(Error)> done);
    void forget(uint id);
    static QDBusMessage busMethod(const char *method);
    void callBus(const QDBusMessage &message, std::function<void(const QDBusMessage &reply)> done);

    // A server that hangs must not keep the answer for D-Bus's default 25 seconds.
    static constexpr int kQueryTimeoutMs = 5000;

    QDBusConnection m_bus;
    AppNotificationCenter &m_center;
    std::optional<bool> m_bodyMarkup;
    std::map<std::string, PushNotification> m_pendingActions;
    std::map<uint, Delivered> m_delivered;
    UrlOpener *m_urlOpener = nullptr;
    SymbolImageWriter m_symbolImageWriter;
    RemoteNotificationHandler *m_remoteHandler = nullptr;
};

} // namespace quillpane
