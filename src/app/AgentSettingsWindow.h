#pragma once

// The AI agent settings in a window of their own, reached from the tray menu while the settings
// window has no agents tab. One window at a time: opening it again raises it.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quillpane {

class AIAgentManager;
class FilePicker;

class AgentSettingsWindow
{
public:
    static constexpr const char *kObjectName = "ai-agents-window";

    // Borrowed; `prepare` styles a new window before it shows (the theme).
    AgentSettingsWindow(AIAgentManager &agents, FilePicker *picker, std::function<void(QWidget *)> prepare = {});
    ~AgentSettingsWindow();
    AgentSettingsWindow(const AgentSettingsWindow &) = delete;
    AgentSettingsWindow &operator=(const AgentSettingsWindow &) = delete;

    void open();
    // The open window, or nullptr.
    QWidget *window() const { return m_window.data(); }

private:
    AIAgentManager &m_agents;
    FilePicker *m_picker;
    std::function<void(QWidget *)> m_prepare;
    QPointer<QWidget> m_window;
};

} // namespace quillpane
