/*
 * Gives the agent hook installers their common plumbing: settings are read and written through
 * AgentSettingsFile, and any failure becomes an error status instead of an exception. Subclasses
 * call readOrReport and writeOrReport, then setStatus, and statusChanged is emitted only when the
 * status really differs. The push server's HTTP port is captured at construction and compared
 * again on each changed() signal, so a port move can trigger a fresh install.
 */
#include "agents/AgentHookInstaller.h"

#include "model/Json.h"
#include "push/LocalPushServer.h"

#include <QDir>

namespace quillpane {

// The settings file is home, or $HOME when home is empty, joined to settingsPath with "/": an
// empty home and ".claude/settings.json" give "<home>/.claude/settings.json".
AgentHookInstaller::AgentHookInstaller(const Services &services, const QString &home, const QString &settingsPath,
                                       QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_file(homeOr(home) + "/" + settingsPath)
    , m_port(services.pushServer.httpPort())
{
    // The server has no port signal; a restart on a new port is seen through changed().
    connect(&m_services.pushServer, &LocalPushServer::changed, this, &AgentHookInstaller::followPort);
}

QString AgentHookInstaller::homeOr(const QString &home)
{
    return home.isEmpty() ? QDir::homePath() : home;
}

std::optional<Json> AgentHookInstaller::readSettings(std::string *error) const
{
    return m_file.read(error);
}

bool AgentHookInstaller::writeSettings(const Json &settings, std::string *error) const
{
    return m_file.write(settings, error);
}

// A settings file that does not exist is not a failure here, because AgentSettingsFile::read
// returns an empty object for it; only unreadable or invalid files set the error status.
std::optional<Json> AgentHookInstaller::readOrReport()
{
    std::string error;
    std::optional<Json> settings = readSettings(&error);
    if (!settings)
        setStatus(InstallStatus::error(error));
    return settings;
}

bool AgentHookInstaller::writeOrReport(const Json &settings)
{
    std::string error;
    if (writeSettings(settings, &error))
        return true;
    setStatus(InstallStatus::error(error));
    return false;
}

void AgentHookInstaller::reportValueOfAnotherType(const std::string &key)
{
    setStatus(InstallStatus::error("\"" + key + "\" in " + m_file.path().toStdString()
                                   + " holds a value of another type than expected; it was left unchanged"));
}

// A failure can come from the file vanishing between steps, so existence is checked again before
// the outcome is classified.
void AgentHookInstaller::setErrorUnlessVanished(const std::string &error)
{
    if (!m_file.exists())
        setStatus(InstallStatus::notInstalled());
    else
        setStatus(InstallStatus::error(error));
}

// Comparing first keeps repeated checks that reach the same outcome from emitting statusChanged
// again.
void AgentHookInstaller::setStatus(InstallStatus status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit statusChanged();
}

// The new port is recorded in every case, but hooks are rewritten only when the status says they
// are installed; an error or not-installed status just remembers the port.
void AgentHookInstaller::followPort()
{
    const std::uint16_t port = m_services.pushServer.httpPort();
    if (port == m_port)
        return;
    m_port = port;
    // Hooks left on the old port would post to a dead server.
    if (m_status.isInstalled())
        install();
}

} // namespace quillpane
