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

// Hooks Claude Code into the local push server: six session events post to the hook route,
// the MCP endpoint is registered as the "quillpane" server, and the "claude-code" push card
// exists. Edits ~/.claude/settings.json in place: every member it does not own is kept.
// Failures are reported through status(), never raised. Lives on the main thread.
class ClaudeHookInstaller : public QObject
{
    Q_OBJECT

public:
    using InstallStatus = HookInstallStatus;

    // Borrowed; both must outlive the installer.
    struct Services
    {
        CardManager &cards;
        LocalPushServer &pushServer; // its port goes into every URL
    };

    static constexpr const char *kEvents[] = { "SessionStart", "SessionEnd", "Notification",
                                               "Stop",         "PostToolUse", "PermissionRequest" };
    static constexpr const char *kMCPServerName = "quillpane";

    // home: the user's home folder (empty: $HOME). Checks the settings at once.
    explicit ClaudeHookInstaller(const Services &services, const QString &home = {}, QObject *parent = nullptr);

    const InstallStatus &status() const { return m_status; }
    const QString &settingsPath() const { return m_file.path(); }
    QString claudeDir() const { return m_file.folder(); }

    void install();
    void uninstall();
    void checkStatus();
    // Points the MCP entry at the current port while installed; silent on failure.
    void updateMCPServerURL();

    std::optional<Json> readSettings(std::string *error) const;
    bool writeSettings(const Json &settings, std::string *error) const;

signals:
    void statusChanged();

private:
    std::string hookURL() const;
    std::string mcpServerURL() const;
    Json mcpEntry() const;
    static bool isOwnHookEntry(const Json &entry);
    void ensureSessionCard();
    void setStatus(InstallStatus status);
    void setErrorUnlessVanished(const std::string &error);
    void followPort();

    Services m_services;
    AgentSettingsFile m_file;
    InstallStatus m_status;
    std::uint16_t m_port; // the port the installed hooks were last written for
};

} // namespace quillpane
