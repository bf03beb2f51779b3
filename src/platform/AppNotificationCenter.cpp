#include "platform/AppNotificationCenter.h"

namespace quillpane {

QString cardExportFileName(const QDate &date)
{
    return QStringLiteral("Quillpane-Cards-") + date.toString(QStringLiteral("yyyy-MM-dd")) +
        QStringLiteral(".json");
}

AppNotificationCenter::AppNotificationCenter(QObject *parent)
    : QObject(parent)
{
}

void AppNotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    emit posted(name, userInfo);
}

QMetaObject::Connection AppNotificationCenter::observe(const QString &name, QObject *context, Handler handler)
{
    // Direct: an observer runs inside the post, as every poster and observer is on the main thread.
    return connect(
        this, &AppNotificationCenter::posted, context,
        [name, handler = std::move(handler)](const QString &posted, const QVariantMap &userInfo) {
            if (posted == name)
                handler(userInfo);
        },
        Qt::DirectConnection);
}

} // namespace quillpane
