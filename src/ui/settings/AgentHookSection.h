#pragma once
// The Claude Code and Gemini CLI sections of the General tab: the hook's install status, one
// switch that installs or removes it, how it is wired while installed, and a warning while the
// local push server, which receives the hook calls, is off.
#include <QWidget>

class QLabel;

namespace quillpane {

class AgentHookInstaller;
class ClaudeHookInstaller;
class Clipboard;
class CopyButton;
class GeminiHookInstaller;
class LocalPushServer;
class Scheduler;
class StatusIndicator;
class SwitchRow;
class ToneLabel;

class AgentHookSection : public QWidget
{
    Q_OBJECT
public:
    // Borrowed; each outlives the section.
    struct Services
    {
        LocalPushServer &server;
        Clipboard &clipboard;
        Scheduler &scheduler;
    };
    static AgentHookSection *claudeCode(ClaudeHookInstaller &installer, const Services &services,
                                        QWidget *parent = nullptr);
    static AgentHookSection *gemini(GeminiHookInstaller &installer, const Services &services,
                                    QWidget *parent = nullptr);

    StatusIndicator *status() const { return m_status; }
    SwitchRow *installSwitch() const { return m_switch; }
    QWidget *installedBlock() const { return m_installed; }
    QWidget *warningRow() const { return m_warning; }
    QWidget *errorRow() const { return m_errorRow; }
    ToneLabel *errorText() const { return m_errorText; }
    // Claude Code only: the hook address button and the hook entry.
    CopyButton *copyButton() const { return m_copy; }
    QLabel *codeBox() const { return m_code; }

private:
    enum class Agent { claudeCode, gemini };
    AgentHookSection(Agent agent, AgentHookInstaller &installer, const Services &services, QWidget *parent);
    void refresh();

    Agent m_agent;
    AgentHookInstaller &m_installer;
    Services m_services;
    StatusIndicator *m_status = nullptr;
    SwitchRow *m_switch = nullptr;
    QWidget *m_installed = nullptr;
    QWidget *m_warning = nullptr;
    QWidget *m_errorRow = nullptr;
    ToneLabel *m_errorText = nullptr;
    CopyButton *m_copy = nullptr;
    QLabel *m_code = nullptr;
};

} // namespace quillpane
