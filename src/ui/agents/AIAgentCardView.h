#pragma once

// An AI coding agent's card: badge, name and "Live" indicator; today's cost and tokens; the
// tokens by kind; seven days of cost; the current session or the last activity; and the
// checkpoints of the project the agent works in. Everything comes from the agent's metrics
// entry through AgentCardModel; the view is redrawn when it is handed new metrics and keeps
// no timer.

// Qt's headers first: moc cannot read <chrono> before them.
#include <QWidget>

#include "agents/AgentMessage.h"
#include "ui/agents/AgentCardModel.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quillpane {

class AgentBadge;
class AgentDateFormatter;
class CheckpointManager;
class CheckpointSectionView;
class CostSparklineChart;
struct AgentMetrics;

class AIAgentCardView : public QWidget
{
    Q_OBJECT

public:
    // `checkpoints` (borrowed, may be null: no project section then) must outlive the view.
    // Dates are written in the user's locale and zone unless ids are given ("en_US", "UTC").
    AIAgentCardView(std::string trackerId, CheckpointManager *checkpoints, QWidget *parent = nullptr,
                    const std::string &localeId = {}, const std::string &zoneId = {});
    ~AIAgentCardView() override;

    const std::string &trackerId() const { return m_trackerId; }
    // The agent's entry (none while loading) as of `now`.
    void setMetrics(const AgentMetrics *metrics, AgentTime now);
    const AgentCardModel &model() const { return m_model; }

    QLabel *nameLabel() const { return m_name; }
    AgentBadge *badge() const { return m_badge; }
    QWidget *liveIndicator() const { return m_live; }
    QWidget *loadingRow() const { return m_loading; }
    QWidget *metricsColumn() const { return m_metrics; }
    CostSparklineChart *costChart() const { return m_chart; }
    CheckpointSectionView *checkpointSection() const { return m_section; }
    // Every text label shown now, in the order they were made: what a reader of the card sees.
    QStringList visibleTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *label(int pixels, QFont::Weight weight, int color, QWidget *parent);
    void apply(const AgentCardModel &model);
    void applyColors();

    std::string m_trackerId;
    CheckpointManager *m_checkpoints;
    std::unique_ptr<AgentDateFormatter> m_dates;
    AgentCardModel m_model;
    bool m_applied = false;
    std::vector<std::pair<QLabel *, int>> m_tinted;

    AgentBadge *m_badge = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_live = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_metrics = nullptr;
    QLabel *m_costValue = nullptr;
    QLabel *m_tokenValue = nullptr;
    QWidget *m_tokenKinds = nullptr;
    std::vector<QLabel *> m_kindCounts;
    QWidget *m_history = nullptr;
    CostSparklineChart *m_chart = nullptr;
    QLabel *m_costCaption = nullptr;
    QWidget *m_sessionDivider = nullptr;
    QWidget *m_session = nullptr;
    QLabel *m_sessionText = nullptr;
    QLabel *m_sessionStarted = nullptr;
    QWidget *m_projectDivider = nullptr;
    QVBoxLayout *m_projectBox = nullptr;
    CheckpointSectionView *m_section = nullptr;
};

} // namespace quillpane
