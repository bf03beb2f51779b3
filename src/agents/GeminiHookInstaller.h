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

// Hooks Gemini CLI into the local push server: a small script forwards each hook event's
// JSON to the hook route, five session events run it, and the "gemini-cli" push card
// exists. Edits ~/.gemini/settings.json in place: every member it does not own is kept.
// Failures are reported through status(), never raised. Lives on the main thread.
class GeminiHookInstaller : public QObject
{
    Q_OBJECT

public:
    using InstallStatus = HookInstallStatus;

    // Borrowed; both must outlive the installer.
    struct Services
    {
        CardManager &cards;
        LocalPushServer &pushServer; // its port goes into the script
    };

    static constexpr const char *kEvents[] = { "SessionStart", "SessionEnd", "Notification", "AfterTool",
                                               "AfterAgent" };
    static constexpr const char *kHookName = "quillpane-hook";

    // home: the user's home folder (empty: $HOME). Checks the settings at once.
    explicit GeminiHookInstaller(const Services &services, const QString &home = {}, QObject *parent = nullptr);

    const InstallStatus &status() const { return m_status; }
    const QString &settingsPath() const { return m_file.path(); }
    QString geminiDir() const { return m_file.folder(); }
    const QString &scriptPath() const { return m_scriptPath; }

    void install();
    void uninstall();
    void checkStatus();

    std::optional<Json> readSettings(std::string *error) const;
    bool writeSettings(const Json &settings, std::string *error) const;

    // The hook script for a server on port.
    static std::string scriptText(std::uint16_t port);

signals:
    void statusChanged();

private:
    static bool isOwnHookEntry(const Json &entry);
    Json ownEntry() const;
    void ensureSessionCard();
    void setStatus(InstallStatus status);
    void followPort();

    Services m_services;
    AgentSettingsFile m_file;
    QString m_scriptPath;
    InstallStatus m_status;
    std::uint16_t m_port; // the port last seen
};

} // namespace quillpane
