/*
 * Builds one agent's hook section and keeps it in step with its installer and the local push
 * server. The constructor picks the texts by agent, lays out the header with its status indicator,
 * the install switch, the block shown while installed, and the warning and error rows. Then it
 * wires three sources to refresh(): the switch, the installer's statusChanged and the server's
 * changed signal. refresh() reads only the installer's status and the server's state, so each
 * visible part follows them rather than the last click.
 */
#include "ui/settings/AgentHookSection.h"

#include "agents/ClaudeHookInstaller.h"
#include "agents/GeminiHookInstaller.h"
#include "push/LocalPushServer.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillpane {

namespace {

QWidget *symbolRow(const char *symbol, SystemColor color, ToneLabel *text, QWidget *parent)
{
    // A row with a small coloured symbol aligned to the top and word-wrapped text beside it, which
    // takes all the spare width.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(symbol, 10, systemColor(color), row), 0, Qt::AlignTop);
    // The label may be built without a parent; it is reparented here so the row owns it and
    // deletes it with itself.
    text->setParent(row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

template <std::size_t N>
std::vector<std::string> names(const char *const (&events)[N])
{
    // Copies every C string of a fixed array, such as an installer's kEvents list, into a vector,
    // with the array's length fixed by N.
    return std::vector<std::string>(std::begin(events), std::end(events));
}

} // namespace

AgentHookSection *AgentHookSection::claudeCode(ClaudeHookInstaller &installer, const Services &services,
                                               QWidget *parent)
{
    return new AgentHookSection(Agent::claudeCode, installer, services, parent);
}

AgentHookSection *AgentHookSection::gemini(GeminiHookInstaller &installer, const Services &services, QWidget *parent)
{
    return new AgentHookSection(Agent::gemini, installer, services, parent);
}

AgentHookSection::AgentHookSection(Agent agent, AgentHookInstaller &installer, const Services &services,
                                   QWidget *parent)
    : QWidget(parent)
    , m_agent(agent)
    , m_installer(installer)
    , m_services(services)
{
    const bool claude = agent == Agent::claudeCode;
    // The object name tells the two sections apart, since both share this class and their layout.
    setObjectName(claude ? QStringLiteral("claude-code-hook-section") : QStringLiteral("gemini-hook-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *title = new QHBoxLayout;
    title->addWidget(new SettingsCardHeader(
        claude ? QStringLiteral("Claude Code Notifications") : QStringLiteral("Gemini CLI Notifications"), this));
    title->addStretch();
    m_status = new StatusIndicator(this);
    title->addWidget(m_status);
    column->addLayout(title);
    column->addWidget(noteLabel(
        claude ? QStringLiteral("Get notified when Claude Code needs permission, has a question, or finishes a task.")
               : QStringLiteral("Get notified when Gemini CLI needs attention or finishes a task."),
        11, this));
    m_switch = new SwitchRow(
        claude ? QStringLiteral("Enable Claude Code Hook") : QStringLiteral("Enable Gemini CLI Hook"),
        claude ? QStringLiteral("Adds HTTP hooks and MCP server to ~/.claude/settings.json for live session "
                                "monitoring and AI tool access")
               : QStringLiteral("Adds command hooks to ~/.gemini/settings.json with a shell script for live session "
                                "monitoring"),
        this);
    column->addWidget(m_switch);

    m_installed = new QWidget(this);
    auto *installed = new QVBoxLayout(m_installed);
    installed->setContentsMargins(0, 0, 0, 0);
    installed->setSpacing(16);
    installed->addWidget(new ChromeDivider(m_installed));
    auto *block = new QVBoxLayout;
    block->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->addWidget(new ToneLabel(claude ? QStringLiteral("Hook endpoint:") : QStringLiteral("Hook script:"),
                                    systemColor(SystemColor::secondary), 11, QFont::Medium, m_installed));
    header->addStretch();
    if (claude) {
        // Only the Claude section gets a copy button, so m_copy stays null for Gemini and may be
        // used only on the Claude path.
        m_copy = new CopyButton(CopyButton::Style::labelled, m_services.clipboard, m_services.scheduler, m_installed);
        header->addWidget(m_copy);
    }
    block->addLayout(header);
    // The script's path as the user would type it, not the expanded one.
    m_code = quillpane::codeBox(claude ? QString() : QStringLiteral("~/.gemini/quillpane-hook.sh"), m_installed);
    block->addWidget(m_code);
    auto *events = new ToneLabel(eventsLine(claude ? names(ClaudeHookInstaller::kEvents)
                                                   : names(GeminiHookInstaller::kEvents)),
                                 systemColor(SystemColor::tertiary), 10, QFont::Normal, m_installed);
    events->setWordWrap(true);
    block->addWidget(events);
    installed->addLayout(block);
    column->addWidget(m_installed);

    m_warning = symbolRow("exclamationmark.triangle.fill", SystemColor::orange,
                          new ToneLabel(QStringLiteral("Local Push Server is disabled. Enable it above for hooks to work."),
                                        systemColor(SystemColor::orange), 11, QFont::Normal),
                          this);
    column->addWidget(m_warning);
    m_errorText = new ToneLabel(QString(), systemColor(SystemColor::red), 11, QFont::Normal);
    m_errorRow = symbolRow("xmark.circle.fill", SystemColor::red, m_errorText, this);
    column->addWidget(m_errorRow);

    // The install runs to its end here; the status it publishes redraws the section.
    connect(m_switch, &SwitchRow::flipped, this, [this](bool on) {
        if (on)
            m_installer.install();
        else
            m_installer.uninstall();
        // Called after the install or uninstall returns, so the switch and blocks show the
        // installer's resulting status at once.
        refresh();
    });
    connect(&m_installer, &AgentHookInstaller::statusChanged, this, &AgentHookSection::refresh);
    // The server's changes touch both the warning row and, for Claude, the port shown in the hook
    // entry and the copied address.
    connect(&m_services.server, &LocalPushServer::changed, this, &AgentHookSection::refresh);
    refresh();
}

void AgentHookSection::refresh()
{
    const HookInstallStatus &status = m_installer.status();
    const StatusPresentation shown = statusPresentation(status);
    m_status->setState(shown.text, shown.dot);
    // The switch mirrors isInstalled() rather than the user's flip, so an install that leaves the
    // status uninstalled puts the switch back to off.
    m_switch->setOn(status.isInstalled());
    m_installed->setVisible(status.isInstalled());
    m_warning->setVisible(!m_services.server.serverEnabled());
    m_errorRow->setVisible(status.kind == HookInstallStatus::Case::error);
    // The text is set in every case; it can be seen only while the status is an error.
    m_errorText->setText(QString::fromStdString(status.errorText));
    if (m_agent == Agent::claudeCode) {
        // The port is read on every refresh, so a port change on the server rewrites both the
        // entry and the copied address.
        const std::uint16_t port = m_services.server.httpPort();
        m_code->setText(QString::fromStdString(hookJSON(port)));
        m_copy->setValue(hookURL(port));
    }
}

} // namespace quillpane
