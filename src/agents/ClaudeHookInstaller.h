#pragma once

#include "agents/AgentHookInstaller.h"

#include <string>

namespace quillpane {

// Hooks Claude Code into the local push server: six session events post to the hook route,
// the MCP endpoint is registered as the "quillpane" server, and the "claude-code" push card
// exists. Edits ~/.claude/settings.json in place: every member it does not own is kept.
class ClaudeHookInstaller : public AgentHookInstaller
{
    Q_OBJECT

public:
    static constexpr const char *kEvents[] = { "SessionStart", "SessionEnd", "Notification",
                                               "Stop",         "PostToolUse", "PermissionRequest" };
    static constexpr const char *kMCPServerName = "quillpane";

    // home: the user's home folder (empty: $HOME). Checks the settings at once.
    explicit ClaudeHookInstaller(const Services &services, const QString &home = {}, QObject *parent = nullptr);

    QString claudeDir() const { return m_file.folder(); }

    void install() override;
    void uninstall() override;
    void checkStatus() override;
    // Points the MCP entry at the current port while installed; silent on failure.
    void updateMCPServerURL();

private:
    std::string hookURL() const;
    std::string mcpServerURL() const;
    Json mcpEntry() const;
    static bool isOwnHookEntry(const Json &entry);
    void ensureSessionCard();
};

} // namespace quillpane
