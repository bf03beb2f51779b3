#pragma once
// Keeps a second copy of the program from running against the same data folder. The first
// copy holds a lock file and listens on a local socket; a later copy finds the lock taken,
// passes its request (show the main window, or a toggle from the command line) to the
// first copy over the socket and exits.
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace quillpane {

// "quillpane-" + the first 12 hex digits of the SHA-256 of the data folder's canonical path
// (its cleaned absolute path while it does not exist yet).
QString singleInstanceName(const QString &dataFolder);

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The requests a later copy can pass on, one line each.
    static constexpr const char *kShowMainWindow = "show-main-window";
    static constexpr const char *kToggleMainWindow = "toggle-main-window";
    static constexpr const char *kToggleFloatingPanels = "toggle-floating-panels";

    // runtimeDir: where the lock file and the socket go; dataFolder: what names them.
    SingleInstance(const QString &runtimeDir, const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    QString lockFilePath() const { return m_dir + "/" + m_name + ".lock"; }
    QString socketPath() const { return m_dir + "/" + m_name + ".sock"; }

    // Takes the lock (a lock left by a dead process is taken over). True: this is the first
    // copy and now listens for requests.
    bool acquire();
    // Passes one request to the running copy; false when none answered in time.
    bool sendToRunning(const QString &request, int timeoutMs = 2000) const;

signals:
    void requestReceived(const QString &request);

private:
    QString m_dir;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace quillpane
