#pragma once
// The local push server's section of the General tab: the master and transport switches, the
// HTTP port, the addresses other programs use, the counters and the MCP configuration. Every
// change goes straight to the server and is applied by a restart.
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>

class QLabel;

namespace quillpane {

class AgentDateFormatter;
class ClaudeHookInstaller;
class Clipboard;
class Clock;
class CopyButton;
class CopyableURLRow;
class LocalPushServer;
class Scheduler;
class StatusIndicator;
class SwitchRow;
class ToneLabel;

// The eight-line MCP entry for the Claude Code settings, with a button that copies it.
class MCPConfigBlock : public QWidget
{
    Q_OBJECT
public:
    MCPConfigBlock(std::uint16_t port, Clipboard &clipboard, Scheduler &scheduler, QWidget *parent = nullptr);
    void setPort(std::uint16_t port);
    QLabel *codeBox() const { return m_code; }
    CopyButton *copyButton() const { return m_copy; }

private:
    QLabel *m_code;
    CopyButton *m_copy;
};

class LocalPushServerSettingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPortErrorTime { 2000 };
    static constexpr std::chrono::milliseconds kElapsedRefresh { 1000 };

    // Borrowed; each outlives the view.
    struct Services
    {
        LocalPushServer &server;
        ClaudeHookInstaller &claudeHooks;
        Clipboard &clipboard;
        Scheduler &scheduler;
        const Clock &clock;
    };
    explicit LocalPushServerSettingsView(const Services &services, QWidget *parent = nullptr);
    ~LocalPushServerSettingsView() override;

    SwitchRow *masterSwitch() const { return m_master; }
    SwitchRow *httpSwitch() const { return m_http; }
    SwitchRow *unixSocketSwitch() const { return m_socket; }
    SwitchRow *fileWatcherSwitch() const { return m_watcher; }
    QLineEdit *portField() const { return m_port; }
    QWidget *portError() const { return m_portError; }
    // Why the server does not listen on its port ("Port 8080 is in use"), while that lasts.
    QLabel *portProblem() const { return m_portProblem; }
    CopyableURLRow *endpointRow() const { return m_endpoint; }
    CopyableURLRow *mcpEndpointRow() const { return m_mcpEndpoint; }
    QWidget *transports() const { return m_transports; }
    QWidget *mcpSection() const { return m_mcp; }
    QWidget *portRow() const { return m_portRow; }
    QWidget *lastPushColumn() const { return m_lastPush; }
    StatusIndicator *status() const { return m_status; }
    QLabel *pushCount() const { return m_count; }
    QLabel *lastPushText() const { return m_lastPushText; }
    MCPConfigBlock *configBlock() const { return m_config; }
    // Submitting the port field (Return).
    void applyPort();

private:
    void refresh();
    void refreshElapsed();
    void fillPortField();
    QWidget *transportSwitch(SwitchRow *&row, const char *symbol, const QString &title, QWidget *parent);

    Services m_services;
    std::unique_ptr<AgentDateFormatter> m_dates;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    SwitchRow *m_master = nullptr;
    SwitchRow *m_http = nullptr;
    SwitchRow *m_socket = nullptr;
    SwitchRow *m_watcher = nullptr;
    QWidget *m_transports = nullptr;
    QWidget *m_portRow = nullptr;
    QLineEdit *m_port = nullptr;
    QWidget *m_portError = nullptr;
    QLabel *m_portProblem = nullptr;
    CopyableURLRow *m_endpoint = nullptr;
    CopyableURLRow *m_socketPath = nullptr;
    CopyableURLRow *m_watchFolder = nullptr;
    CopyableURLRow *m_mcpEndpoint = nullptr;
    QWidget *m_mcp = nullptr;
    MCPConfigBlock *m_config = nullptr;
    StatusIndicator *m_status = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_lastPush = nullptr;
    QLabel *m_lastPushText = nullptr;
    bool m_portFieldShown = false;
    bool m_ticking = false;
};

} // namespace quillpane
