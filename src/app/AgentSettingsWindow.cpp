/*
 * Builds the agent settings window on first open and reuses it while it lives. The window is
 * deleted on close and the QPointer then empties itself, so the next open builds a fresh window.
 */
#include "app/AgentSettingsWindow.h"

#include "ui/settings/AIAgentSettingsView.h"
#include "ui/widgets/CloseShortcuts.h"

#include <QVBoxLayout>

namespace quillpane {

AgentSettingsWindow::AgentSettingsWindow(AIAgentManager &agents, FilePicker *picker,
                                         std::function<void(QWidget *)> prepare)
    : m_agents(agents)
    , m_picker(picker)
    , m_prepare(std::move(prepare))
{
}

AgentSettingsWindow::~AgentSettingsWindow()
{
    // Deletes the window only if it is still open; deleting a null pointer does nothing.
    delete m_window.data();
}

void AgentSettingsWindow::open()
{
    if (!m_window) {
        auto *window = new QWidget;
        window->setObjectName(QString::fromLatin1(kObjectName));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("AI Agents"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AIAgentSettingsView(m_agents, m_picker, systemClock(), window));
        window->resize(560, 480);
        addCloseShortcuts(window);
        // The hook runs before the first show, so the window appears already styled.
        if (m_prepare)
            m_prepare(window);
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace quillpane
