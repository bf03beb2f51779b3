#pragma once

#include "agents/AgentSettingsFile.h"
#include "agents/HookInstallStatus.h"
#include "model/JsonFwd.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

class CardManager;
class LocalPushServer;

// What the agents' hook installers share: the agent's settings file, the install status and
// following the push server's port. Failures are reported through status(), never raised.
// Lives on the main thread.
class AgentHookInstaller : public QObject
{
    Q_OBJECT

public:
    using InstallStatus = HookInstallStatus;

    // Borrowed; both must outlive the installer.
    struct Services
    {
        CardManager &cards;
        LocalPushServer &pushServer; // its port goes into what is installed
    };

    const InstallStatus &status() const { return m_status; }
    const QString &settingsPath() const { return m_file.path(); }

    virtual void install() = 0;
    virtual void uninstall() = 0;
    virtual void checkStatus() = 0;

    std::optional<Json> readSettings(std::string *error) const;
    bool writeSettings(const Json &settings, std::string *error) const;

signals:
    void statusChanged();

protected:
    // settingsPath: relative to home (empty: $HOME). The subclass checks the status once it
    // is made.
    AgentHookInstaller(const Services &services, const QString &home, const QString &settingsPath, QObject *parent);

    static QString homeOr(const QString &home);
    void setStatus(InstallStatus status);
    // The settings; without them the status is set to the failure.
    std::optional<Json> readOrReport();
    // False, with the status set to the failure, when the settings cannot be written.
    bool writeOrReport(const Json &settings);
    // A value the installer would have to overwrite, being of another type than it writes:
    // reported as an error naming the key and the file, and left as it is.
    void reportValueOfAnotherType(const std::string &key);
    // A settings file that is gone means nothing is installed; any other failure is one.
    void setErrorUnlessVanished(const std::string &error);

    Services m_services;
    AgentSettingsFile m_file;

private:
    // What is installed names the port: a restart on another one installs again.
    void followPort();

    InstallStatus m_status;
    std::uint16_t m_port; // the port last seen
};

} // namespace quillpane
