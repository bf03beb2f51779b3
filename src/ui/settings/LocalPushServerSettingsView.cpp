/*
 * Builds the Local Push Server part of the settings page: a master switch, three transport
 * switches with their port field and copyable paths, push statistics, and an MCP block whose
 * configuration snippet follows the HTTP port. Each switch writes to LocalPushServer and restarts
 * it. The whole section is redrawn by refresh, which runs at construction, after each edit and on
 * the server's changed signal. Timed callbacks capture a weak handle to a shared alive flag, which
 * the destructor clears, so a port-error reset or elapsed-time tick that fires after the view is
 * gone does nothing. refreshElapsed keeps one repeating chain of ticks that rewrites the "last
 * push" text.
 */
#include "ui/settings/LocalPushServerSettingsView.h"

#include "agents/ClaudeHookInstaller.h"
#include "model/Clock.h"
#include "platform/Scheduler.h"
#include "push/LocalPushServer.h"
#include "ui/agents/AgentDateFormatter.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/CopyableURLRow.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillpane {

// Stacks a caption and a labelled copy button over a code box; the closing setPort fills both, so
// the box never starts empty.
MCPConfigBlock::MCPConfigBlock(std::uint16_t port, Clipboard &clipboard, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->addWidget(new ToneLabel(QStringLiteral("Add to ~/.claude/settings.json:"),
                                    systemColor(SystemColor::tertiary), 10, QFont::Normal, this));
    header->addStretch();
    m_copy = new CopyButton(CopyButton::Style::labelled, clipboard, scheduler, this);
    header->addWidget(m_copy);
    column->addLayout(header);
    m_code = quillpane::codeBox(QString(), this);
    column->addWidget(m_code);
    setPort(port);
}

// The shown text and the copy button's value come from the same mcpConfigText result, so what the
// user copies is exactly what the box shows.
void MCPConfigBlock::setPort(std::uint16_t port)
{
    const std::string text = mcpConfigText(port);
    m_code->setText(QString::fromStdString(text));
    m_copy->setValue(text);
}

namespace {

// Wraps child in a holder whose left margin is indent pixels, reparenting the child into it.
// Callers hide the whole indented row through child->parentWidget(), which is this holder, as
// refresh does for the endpoint, socket path and watch directory.
QWidget *indented(QWidget *child, int indent, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(indent, 0, 0, 0);
    child->setParent(holder);
    row->addWidget(child);
    return holder;
}

} // namespace

// Returns a line holding an icon and a switch row with no description. The row comes back through
// the reference argument so the caller's member, such as m_http, points at it for connect and
// refresh.
QWidget *LocalPushServerSettingsView::transportSwitch(SwitchRow *&row, const char *symbol, const QString &title,
                                                      QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolView(symbol, 11, systemColor(SystemColor::secondary), line, 16));
    row = new SwitchRow(title, QString(), line);
    layout->addWidget(row, 1);
    return line;
}

// Widgets are only created and laid out here; their values are left for the closing refresh, so
// the server's state is read in one place.
LocalPushServerSettingsView::LocalPushServerSettingsView(const Services &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_dates(std::make_unique<AgentDateFormatter>())
{
    setObjectName(QStringLiteral("local-push-server-section"));
    LocalPushServer &server = m_services.server;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *title = new QHBoxLayout;
    title->addWidget(new SettingsCardHeader(QStringLiteral("Local Push Server"), this));
    title->addStretch();
    m_status = new StatusIndicator(this);
    title->addWidget(m_status);
    column->addLayout(title);

    m_master = new SwitchRow(QStringLiteral("Enable Local Push Server"),
                             QStringLiteral("Receive data from local apps and scripts"), this);
    column->addWidget(m_master);

    // Everything below the master switch sits in this one widget so refresh can hide it in a
    // single call when the server is disabled.
    m_transports = new QWidget(this);
    auto *transports = new QVBoxLayout(m_transports);
    transports->setContentsMargins(0, 0, 0, 0);
    transports->setSpacing(16);
    transports->addWidget(new ChromeDivider(m_transports));

    auto *httpGroup = new QVBoxLayout;
    httpGroup->setSpacing(10);
    httpGroup->addWidget(transportSwitch(m_http, "network", QStringLiteral("HTTP & WebSocket"), m_transports));
    auto *portLine = new QWidget(m_transports);
    auto *portRow = new QHBoxLayout(portLine);
    portRow->setContentsMargins(0, 0, 0, 0);
    portRow->addWidget(new ToneLabel(QStringLiteral("Port:"), systemColor(SystemColor::secondary), 11,
                                     QFont::Normal, portLine));
    m_port = new QLineEdit(portLine);
    m_port->setObjectName(QStringLiteral("port-field"));
    m_port->setFixedWidth(80);
    portRow->addWidget(m_port);
    // The range in this text is fixed wording shown whenever parsePortText rejects the field. It
    // is separate from m_portProblem, which carries the server's own message about the port.
    m_portError = new ToneLabel(QStringLiteral("Invalid port (1024-65535)"), systemColor(SystemColor::red), 10,
                                QFont::Normal, portLine);
    m_portError->hide();
    portRow->addWidget(m_portError);
    m_portProblem = new ToneLabel(QString(), systemColor(SystemColor::red), 10, QFont::Normal, portLine);
    m_portProblem->setObjectName(QStringLiteral("port-problem"));
    // The server's message is shown as plain text, so any markup characters in it appear literally
    // instead of being rendered.
    m_portProblem->setTextFormat(Qt::PlainText);
    m_portProblem->hide();
    portRow->addWidget(m_portProblem);
    portRow->addStretch();
    // The holder is kept, not portLine, because refresh shows and hides the indented row as a
    // whole.
    m_portRow = indented(portLine, 24, m_transports);
    httpGroup->addWidget(m_portRow);
    m_endpoint = new CopyableURLRow("link", QStringLiteral("Endpoint"), std::string(), true, m_services.clipboard,
                                    m_services.scheduler, m_transports);
    httpGroup->addWidget(indented(m_endpoint, 24, m_transports));
    transports->addLayout(httpGroup);

    auto *socketGroup = new QVBoxLayout;
    socketGroup->setSpacing(8);
    socketGroup->addWidget(
        transportSwitch(m_socket, "point.3.filled.connected.trianglepath.dotted", QStringLiteral("Unix Socket"),
                        m_transports));
    m_socketPath = new CopyableURLRow("folder", QStringLiteral("Socket Path"), std::string(), true,
                                      m_services.clipboard, m_services.scheduler, m_transports);
    socketGroup->addWidget(indented(m_socketPath, 24, m_transports));
    transports->addLayout(socketGroup);

    auto *watcherGroup = new QVBoxLayout;
    watcherGroup->setSpacing(8);
    watcherGroup->addWidget(transportSwitch(m_watcher, "folder", QStringLiteral("File Watcher"), m_transports));
    m_watchFolder = new CopyableURLRow("doc", QStringLiteral("Watch Directory"), std::string(), true,
                                       m_services.clipboard, m_services.scheduler, m_transports);
    watcherGroup->addWidget(indented(m_watchFolder, 24, m_transports));
    transports->addLayout(watcherGroup);
    transports->addWidget(new ChromeDivider(m_transports));

    auto *stats = new QHBoxLayout;
    auto *counter = new QVBoxLayout;
    counter->setSpacing(2);
    counter->addWidget(noteLabel(QStringLiteral("Pushes Received"), 11, m_transports));
    m_count = new ToneLabel(QString(), systemColor(SystemColor::primary), 15, QFont::DemiBold, m_transports);
    counter->addWidget(m_count);
    stats->addLayout(counter);
    stats->addStretch();
    m_lastPush = new QWidget(m_transports);
    auto *last = new QVBoxLayout(m_lastPush);
    last->setContentsMargins(0, 0, 0, 0);
    last->setSpacing(2);
    auto *lastTitle = noteLabel(QStringLiteral("Last Push"), 11, m_lastPush);
    lastTitle->setAlignment(Qt::AlignRight);
    last->addWidget(lastTitle);
    m_lastPushText = noteLabel(QString(), 12, m_lastPush);
    m_lastPushText->setAlignment(Qt::AlignRight);
    last->addWidget(m_lastPushText);
    stats->addWidget(m_lastPush);
    transports->addLayout(stats);

    m_mcp = new QWidget(m_transports);
    auto *mcp = new QVBoxLayout(m_mcp);
    mcp->setContentsMargins(0, 0, 0, 0);
    mcp->setSpacing(12);
    mcp->addWidget(new ChromeDivider(m_mcp));
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new SymbolView("sparkles", 11, systemColor(SystemColor::purple), m_mcp));
    heading->addWidget(new ToneLabel(QStringLiteral("MCP (AI Integration)"), systemColor(SystemColor::primary), 12,
                                     QFont::Medium, m_mcp));
    heading->addStretch();
    mcp->addLayout(heading);
    mcp->addWidget(noteLabel(
        QStringLiteral("Quillpane supports the Model Context Protocol for AI assistant integration."), 11, m_mcp));
    m_mcpEndpoint = new CopyableURLRow("link", QStringLiteral("MCP Endpoint"), std::string(), true,
                                       m_services.clipboard, m_services.scheduler, m_mcp);
    mcp->addWidget(indented(m_mcpEndpoint, 4, m_mcp));
    auto *tools = new QVBoxLayout;
    tools->setSpacing(6);
    tools->addWidget(new ToneLabel(QStringLiteral("Available Tools:"), systemColor(SystemColor::secondary), 11,
                                   QFont::Medium, m_mcp));
    // Display-only rows: each name becomes a fixed-pitch badge and each description a note beside
    // it.
    static const std::pair<const char *, const char *> toolRows[] = {
        { "list_cards", "List all cards with current values" },
        { "read_card", "Read detailed data from a card" },
        { "update_card", "Push data to a local push card" },
        { "create_card", "Create a new local push card" },
    };
    for (const auto &[name, description] : toolRows) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(4, 0, 0, 0);
        row->setSpacing(8);
        auto *badge = new ToneLabel(QString::fromLatin1(name), systemColor(SystemColor::purple), 10, QFont::Medium, m_mcp);
        badge->setFont(fixedPitchFont(11, QFont::Medium));
        badge->setContentsMargins(6, 2, 6, 2);
        row->addWidget(badge);
        row->addWidget(noteLabel(QString::fromLatin1(description), 10, m_mcp), 1);
        tools->addLayout(row);
    }
    mcp->addLayout(tools);
    auto *configColumn = new QVBoxLayout;
    configColumn->setSpacing(6);
    configColumn->addWidget(new ToneLabel(QStringLiteral("Claude Code Configuration:"),
                                          systemColor(SystemColor::secondary), 11, QFont::Medium, m_mcp));
    // Starts from the server's current port; refresh calls setPort again each time, so a later
    // port change reaches the snippet.
    m_config = new MCPConfigBlock(server.httpPort(), m_services.clipboard, m_services.scheduler, m_mcp);
    configColumn->addWidget(m_config);
    mcp->addLayout(configColumn);
    transports->addWidget(m_mcp);
    column->addWidget(m_transports);

    auto *security = new QHBoxLayout;
    security->setContentsMargins(0, 4, 0, 0);
    security->setSpacing(6);
    security->addWidget(new SymbolView("lock.shield", 10, systemColor(SystemColor::orange), this), 0, Qt::AlignTop);
    security->addWidget(
        noteLabel(QStringLiteral("These servers only accept connections from this computer. Any local app or script can "
                                 "push data when enabled."),
                  11, this),
        1);
    column->addLayout(security);

    // Each flip is written and applied at once; the redraw follows the server's signal.
    // The server is captured apart from `this`, as in the General tab's switches.
    auto flip = [this](void (LocalPushServer::*set)(bool)) {
        LocalPushServer &server = m_services.server;
        // Each call of flip returns the slot for one setter. The slot sets the flag, restarts the
        // server so the change takes effect, and then redraws without waiting for a signal.
        return [this, &server, set](bool on) {
            (server.*set)(on);
            server.restart();
            refresh();
        };
    };
    connect(m_master, &SwitchRow::flipped, this, flip(&LocalPushServer::setServerEnabled));
    connect(m_http, &SwitchRow::flipped, this, flip(&LocalPushServer::setHttpServerEnabled));
    connect(m_socket, &SwitchRow::flipped, this, flip(&LocalPushServer::setUnixSocketEnabled));
    connect(m_watcher, &SwitchRow::flipped, this, flip(&LocalPushServer::setFileWatcherEnabled));
    // The port is applied only on Return. Leaving the field keeps the typed text until refresh
    // next refills it.
    connect(m_port, &QLineEdit::returnPressed, this, &LocalPushServerSettingsView::applyPort);
    connect(&server, &LocalPushServer::changed, this, &LocalPushServerSettingsView::refresh);
    // First fill of every label and switch from the server's current state.
    refresh();
}

// Scheduled callbacks hold only a weak pointer to this flag and see it as false, so none of them
// touches widgets of a destroyed view.
LocalPushServerSettingsView::~LocalPushServerSettingsView()
{
    *m_alive = false;
}

void LocalPushServerSettingsView::fillPortField()
{
    m_port->setText(QString::number(m_services.server.httpPort()));
}

// Text that parsePortText rejects shows the error label and puts the stored port back into the
// field. Accepted text becomes the HTTP port, the server restarts on it, and the view redraws.
void LocalPushServerSettingsView::applyPort()
{
    LocalPushServer &server = m_services.server;
    const std::optional<std::uint16_t> port = parsePortText(m_port->text());
    // Typing "abc" and pressing Return three times schedules three hides; whichever fires first
    // hides the label early for the later ones.
    if (!port) {
        m_portError->show();
        // Every refusal schedules its own reset; none is cancelled.
        m_services.scheduler.schedule(kPortErrorTime, [alive = std::weak_ptr<bool>(m_alive), this] {
            if (const auto live = alive.lock(); live && *live)
                m_portError->hide();
        });
        fillPortField();
        return;
    }
    m_portError->hide();
    server.setHttpPort(*port);
    // The restart is what moves the listener to the new port; the comparison below then reads the
    // port the server actually kept.
    server.restart();
    // A port the server could not listen on was not taken: the agents keep the one that serves.
    if (server.httpPort() == *port)
        m_services.claudeHooks.updateMCPServerURL();
    refresh();
}

// Reads every shown value from the server, so it can run any number of times. It does not write
// back to the server.
void LocalPushServerSettingsView::refresh()
{
    const LocalPushServer &server = m_services.server;
    m_status->setState(server.isRunning() ? QStringLiteral("Running") : QStringLiteral("Stopped"),
                   server.isRunning() ? SystemColor::green : SystemColor::red);
    m_master->setOn(server.serverEnabled());
    m_http->setOn(server.httpServerEnabled());
    m_socket->setOn(server.unixSocketEnabled());
    m_watcher->setOn(server.fileWatcherEnabled());
    // With the master switch off, the transport rows, statistics and MCP block are all hidden,
    // whatever each transport's own flag is.
    m_transports->setVisible(server.serverEnabled());
    const bool http = server.httpServerEnabled();
    m_portRow->setVisible(http);
    m_endpoint->parentWidget()->setVisible(http);
    // The MCP block depends on the HTTP transport because its endpoint and config snippet are
    // built from the HTTP port.
    m_mcp->setVisible(http);
    m_socketPath->parentWidget()->setVisible(server.unixSocketEnabled());
    m_watchFolder->parentWidget()->setVisible(server.fileWatcherEnabled());
    // The field takes the stored port each time it comes into view, dropping unsent text.
    const bool portShown = server.serverEnabled() && http;
    // The field is refilled only when it goes from hidden to shown. For example, turning HTTP off
    // and on again restores the stored port, while changed signals that arrive as the user types
    // leave the text alone.
    if (portShown && !m_portFieldShown)
        fillPortField();
    m_portFieldShown = portShown;
    const std::optional<std::string> &problem = server.httpPortProblem();
    m_portProblem->setVisible(problem.has_value());
    // With no problem the label is hidden and its text is cleared to an empty string.
    m_portProblem->setText(QString::fromStdString(problem.value_or(std::string())));
    m_endpoint->setValue(pushEndpointText(server.httpPort()));
    m_mcpEndpoint->setValue(mcpEndpointText(server.httpPort()));
    m_socketPath->setValue(server.unixSocketPath());
    m_watchFolder->setValue(server.watchDirectory());
    m_config->setPort(server.httpPort());
    m_count->setText(QString::number(server.totalPushesReceived()));
    // The last-push column stays hidden until the server has recorded a push time.
    m_lastPush->setVisible(server.lastPushTime().has_value());
    refreshElapsed();
}

// Rewrites the elapsed text from the last push time and the clock's now. With no push yet it
// returns before scheduling, so no ticking starts until there is something to update.
void LocalPushServerSettingsView::refreshElapsed()
{
    const auto last = m_services.server.lastPushTime();
    if (!last)
        return;
    m_lastPushText->setText(QString::fromStdString(formatElapsed(*m_dates, *last, m_services.clock.now())));
    // One chain of ticks per view, kept while it lives.
    if (m_ticking)
        return;
    m_ticking = true;
    m_services.scheduler.schedule(kElapsedRefresh, [alive = std::weak_ptr<bool>(m_alive), this] {
        if (const auto live = alive.lock(); !live || !*live)
            return;
        // The flag is cleared before the call so that refreshElapsed schedules the next tick. If
        // the push time is gone by then, the chain stops and can restart later.
        m_ticking = false;
        refreshElapsed();
    });
}

} // namespace quillpane
