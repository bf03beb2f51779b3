#pragma once

// One enabled agent in the settings: badge, name with the green activity dot, today's activity,
// and a remove button that is half transparent until the pointer is over the row.

#include "ui/agents/AgentSettingsModel.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace quillpane {

class AgentBadge;
class PlainSymbolButton;

class EnabledAgentRow : public QWidget
{
    Q_OBJECT
public:
    EnabledAgentRow(std::function<void()> onDisable, QWidget *parent = nullptr);

    void setModel(const EnabledAgentRowModel &model);
    const EnabledAgentRowModel &model() const { return m_model; }
    bool isHovering() const { return m_hovering; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *activityLabel() const { return m_activity; }
    QWidget *dot() const { return m_dot; }
    PlainSymbolButton *removeButton() const { return m_remove; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);
    void applyColors();

    std::function<void()> m_onDisable;
    EnabledAgentRowModel m_model;
    bool m_hovering = false;
    AgentBadge *m_badge;
    QLabel *m_name;
    QWidget *m_dot;
    QLabel *m_activity;
    PlainSymbolButton *m_remove;
};

} // namespace quillpane
