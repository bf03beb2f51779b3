#pragma once

// A dbus-daemon of the test's own, so fake desktop services can own well-known names (and
// names can be made activatable) without meeting whatever runs on the session bus.

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace quillpane::test {

class PrivateSessionBus
{
public:
    // activatable: bus name -> the Exec line of its service file.
    explicit PrivateSessionBus(const std::map<QString, QString> &activatable = {})
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid())
            return;
        const QString services = m_dir.filePath(QStringLiteral("services"));
        QDir().mkpath(services);
        for (const auto &[name, exec] : activatable) {
            QFile file(services + QLatin1Char('/') + name + QStringLiteral(".service"));
            if (!file.open(QIODevice::WriteOnly))
                return;
            file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(name, exec).toUtf8());
        }
        const QString socket = m_dir.filePath(QStringLiteral("bus"));
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                                    "<servicedir>%2</servicedir>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(socket, services)
                         .toUtf8());
        config.close();
        m_daemon.setProgram(daemon);
        // The daemon prints its address once it accepts connections; the socket file alone
        // appears a moment before it listens, and a client that connects then is refused.
        m_daemon.setArguments({ QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--nopidfile"), QStringLiteral("--print-address") });
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start();
        if (!m_daemon.waitForStarted(30000))
            return;
        QByteArray printed;
        QDeadlineTimer deadline(30000);
        while (!printed.contains('\n') && m_daemon.state() == QProcess::Running && !deadline.hasExpired()) {
            m_daemon.waitForReadyRead(100);
            printed += m_daemon.readAllStandardOutput();
        }
        if (printed.contains('\n') && QFileInfo::exists(socket))
            m_address = QStringLiteral("unix:path=") + socket;
    }

    ~PrivateSessionBus()
    {
        for (const QString &name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }

    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString &address() const { return m_address; }

    // A new connection under its own name, as another program would have.
    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace quillpane::test
