#pragma once

#include "agents/AgentHookInstaller.h"

#include <cstdint>
#include <string>

namespace quillpane {

// Hooks Gemini CLI into the local push server: a small script forwards each hook event's
// JSON to the hook route, five session events run it, and the "gemini-cli" push card
// exists. Edits ~/.gemini/settings.json in place: every member it does not own is kept.
class GeminiHookInstaller : public AgentHookInstaller
{
    Q_OBJECT

public:
    static constexpr const char *kEvents[] = { "SessionStart", "SessionEnd", "Notification", "AfterTool",
                                               "AfterAgent" };
    static constexpr const char *kHookName = "quillpane-hook";

    // home: the user's home folder (empty: $HOME). Checks the settings at once.
    explicit GeminiHookInstaller(const Services &services, const QString &home = {}, QObject *parent = nullptr);

    QString geminiDir() const { return m_file.folder(); }
    const QString &scriptPath() const { return m_scriptPath; }

    void install() override;
    void uninstall() override;
    void checkStatus() override;

    // The hook script for a server on port.
    static std::string scriptText(std::uint16_t port);

private:
    static bool isOwnHookEntry(const Json &entry);
    Json ownEntry() const;
    void ensureSessionCard();

    QString m_scriptPath;
};

} // namespace quillpane
