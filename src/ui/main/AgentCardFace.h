#pragma once

// The face an AI-agent card shows in the list instead of a tile: the agent tracker's own view
// takes its place once the agent views exist; until then the card's name on a plain panel.

#include <QWidget>

#include <string>

class QLabel;

namespace quillpane {

class AgentCardFace : public QWidget
{
    Q_OBJECT

public:
    explicit AgentCardFace(QWidget *parent = nullptr);
    void setAgent(const std::string &trackerId, const std::string &cardName);
    const std::string &trackerId() const { return m_trackerId; }
    QLabel *nameLabel() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string m_trackerId;
    QLabel *m_name;
};

} // namespace quillpane
