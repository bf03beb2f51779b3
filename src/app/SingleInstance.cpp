/*
 * Enforces one running copy per data folder. singleInstanceName fixes both the lock file path and
 * the socket path. acquire takes the lock and then starts a QLocalServer that emits
 * requestReceived for each recognised line, and sendToRunning is the client side that a later copy
 * uses. The lock must be held before the server starts, because acquire first removes any socket
 * file left at that path.
 */
#include "app/SingleInstance.h"
#include "model/ConsoleLog.h"

#include "platform/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace quillpane {

QString singleInstanceName(const QString &dataFolder)
{
    // canonicalFilePath resolves symlinks and is empty for a folder that does not exist yet, hence
    // the fallback. Two spellings of one existing folder therefore give the same name.
    QString path = QFileInfo(dataFolder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    // The hex form of the 32-byte digest has 64 digits, of which the first 12 are kept.
    return QStringLiteral("quillpane-") + QString::fromLatin1(digest.toHex().left(12));
}

SingleInstance::SingleInstance(const QString &runtimeDir, const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_dir(runtimeDir)
    , m_name(singleInstanceName(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    AppPaths::ensureDir(m_dir);
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    m_lock->setStaleLockTime(0); // only a dead owner makes it stale, never its age
    // A timeout of 0 means no waiting. On failure the lock object is dropped, so this object holds
    // nothing.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // We own the lock, so a socket file left there belongs to a copy that died.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    // Only the current user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only complete lines are read; a partial line stays buffered until the next
                // readyRead. Lines matching none of the three requests are dropped.
                while (socket->canReadLine()) {
                    const QString request = QString::fromUtf8(socket->readLine()).trimmed();
                    if (request == kShowMainWindow || request == kToggleMainWindow ||
                        request == kToggleFloatingPanels)
                        emit requestReceived(request);
                }
                if (socket->bytesAvailable() > 256) // no request is that long
                    socket->abort();
            });
        }
    });
    // A failed listen is only logged, and acquire still returns true: the lock, not the socket,
    // decides which copy is first.
    if (!m_server->listen(socketPath()))
        printLine("Quillpane: cannot listen on " + socketPath().toStdString() + ": " +
                  m_server->errorString().toStdString());
    return true;
}

bool SingleInstance::sendToRunning(const QString &request, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The newline ends the request, which lets the server's canReadLine see it.
    socket.write(request.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // Waits only when the disconnect did not complete at once. Its result is ignored, so true is
    // returned once the bytes were written.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace quillpane
