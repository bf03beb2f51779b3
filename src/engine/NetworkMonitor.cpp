#include "engine/NetworkMonitor.h"

#include <QNetworkInformation>
#include <QTimer>

namespace quillpane {

NetworkMonitor::NetworkMonitor(QObject *parent)
    : QObject(parent)
{
}

void NetworkMonitor::start()
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (QNetworkInformation *info = QNetworkInformation::instance()) {
        connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkMonitor::report);
    }
    QTimer::singleShot(0, this, &NetworkMonitor::report);
}

bool NetworkMonitor::isSatisfied() const
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void NetworkMonitor::report()
{
    emit pathChanged(isSatisfied());
}

} // namespace quillpane
