/*
 * Reports network reachability as pathChanged(bool): start connects to the Qt reachability
 * backend, loading one if needed, and also queues a report of the current state.
 */
#include "engine/NetworkMonitor.h"

#include "platform/RunLater.h"

#include <QNetworkInformation>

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
    runLater(this, [this] { report(); });
}

bool NetworkMonitor::isSatisfied() const
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    // With no backend, or an Unknown reachability, the network counts as available; only
    // Disconnected reports false.
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void NetworkMonitor::report()
{
    emit pathChanged(isSatisfied());
}

} // namespace quillpane
