#pragma once

// The settings for AI coding agents: the enabled agents with today's activity and a remove
// button, each followed by its agent card (figures and the project's checkpoints), the agents
// offered for enabling with an "Enable" button that asks for read access to the agent's data
// folder, or an empty state when there are neither. It owns no agent data: it shows what the
// agent manager publishes and starts nothing when shown but the card's checkpoint listing.

// Qt's headers first: moc cannot read <chrono> before them.
#include <QScrollArea>

#include "model/SystemClock.h"
#include "ui/agents/AgentSettingsModel.h"

#include <map>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quillpane {

class AIAgentCardView;
class AIAgentManager;
class AIAgentTracker;
class CheckpointManager;
class DetectedAgentRow;
class EnabledAgentRow;
class FilePicker;
class SettingsCard;

class AIAgentSettingsView : public QScrollArea
{
    Q_OBJECT

public:
    // Borrowed; `picker` null: every folder prompt behaves as cancelled; `checkpoints` null: the
    // agent cards show no checkpoint section.
    AIAgentSettingsView(AIAgentManager &manager, CheckpointManager *checkpoints, FilePicker *picker,
                        const Clock &clock = systemClock(), QWidget *parent = nullptr);
    ~AIAgentSettingsView() override;

    const AgentSettingsModel &model() const { return m_model; }
    // Asks for the agent's data folder and enables the agent with a bookmark of the folder chosen.
    void grantAccess(const AIAgentTracker &tracker);

    SettingsCard *enabledCard() const { return m_enabledCard; }
    SettingsCard *availableCard() const { return m_availableCard; }
    SettingsCard *emptyCard() const { return m_emptyCard; }
    std::vector<EnabledAgentRow *> enabledRows() const;
    std::vector<DetectedAgentRow *> detectedRows() const;
    // The agent cards, one under each enabled row, in row order.
    std::vector<AIAgentCardView *> agentCards() const;
    // The dividers between the rows of each card.
    int enabledDividerCount() const;
    int availableDividerCount() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    void refresh();
    void rebuildEnabled();
    void rebuildAvailable();
    void updateAgentCards();

    AIAgentManager &m_manager;
    CheckpointManager *m_checkpoints;
    FilePicker *m_picker;
    const Clock &m_clock;
    AgentSettingsModel m_model;
    bool m_built = false;

    QWidget *m_column = nullptr;
    SettingsCard *m_enabledCard = nullptr;
    QVBoxLayout *m_enabledList = nullptr;
    SettingsCard *m_availableCard = nullptr;
    QVBoxLayout *m_availableList = nullptr;
    SettingsCard *m_emptyCard = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_emptyText = nullptr;
    // The rows by agent (and occurrence, should an agent be listed twice), kept while listed
    // so a row's hover stays with its agent.
    std::map<std::string, EnabledAgentRow *> m_enabledRows;
    // Each row's agent card, under the same key, kept while listed so its checkpoint section
    // keeps an open confirmation and does not list again on every change of figures.
    std::map<std::string, AIAgentCardView *> m_agentCards;
};

} // namespace quillpane
