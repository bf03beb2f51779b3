/*
 * Supplies fixed server details and a Notify that records each call or, when failWith is set,
 * replies with an AccessDenied D-Bus error.
 */
#include "fakes/FakeNotificationServer.h"

#include <QDBusError>

namespace quillpane {

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

uint FakeNotificationServer::Notify(const QString &appName, uint, const QString &appIcon, const QString &summary,
                                    const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    if (!failWith.isEmpty()) {
        sendErrorReply(QDBusError::AccessDenied, failWith);
        return 0;
    }
    received.push_back({ appName, appIcon, summary, body, actions, hints });
    // Ids count from 101: the first recorded call returns 1 + 100.
    return static_cast<uint>(received.size()) + 100;
}

} // namespace quillpane
