#pragma once

// A freedesktop notification server on its own bus connection, as another program would be:
// it records every Notify call and can refuse them.

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace quillpane {

struct ReceivedNotify
{
    QString appName, appIcon, summary, body;
    QStringList actions;
    QVariantMap hints;
};

class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList capabilities { QStringLiteral("body"), QStringLiteral("actions"),
                               QStringLiteral("body-markup") };
    QString failWith; // when set, Notify answers with this error message
    std::vector<ReceivedNotify> received;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    uint Notify(const QString &appName, uint, const QString &appIcon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int);

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

} // namespace quillpane
