/*
 * Listens on the system bus for logind's PrepareForSleep signal and calls the given function once
 * the machine has resumed.
 */
#include "ui/surfaces/WakeWatcher.h"

#include <QDBusConnection>

namespace quillpane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

} // namespace

WakeWatcher::WakeWatcher(std::function<void()> woke, QObject *parent)
    : QObject(parent)
    , m_woke(std::move(woke))
{
    // The subscription lasts for the object's lifetime, and the destructor removes the same match.
    QDBusConnection::systemBus().connect(kService, kPath, kInterface, kSignal, this,
                                         SLOT(prepareForSleep(bool)));
}

WakeWatcher::~WakeWatcher()
{
    QDBusConnection::systemBus().disconnect(kService, kPath, kInterface, kSignal, this,
                                            SLOT(prepareForSleep(bool)));
}

// logind sends true before sleeping and false after waking, so only the false case calls back; an
// empty function is skipped.
void WakeWatcher::prepareForSleep(bool sleeping)
{
    if (!sleeping && m_woke)
        m_woke();
}

} // namespace quillpane
