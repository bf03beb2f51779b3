#pragma once

// One agent offered for enabling: its symbol on a faint square, its name and data folder, and
// the "Enable" button.

#include "ui/agents/AgentSettingsModel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quillpane {

class SymbolView;

class DetectedAgentRow : public QWidget
{
    Q_OBJECT
public:
    DetectedAgentRow(const DetectedAgentRowModel &model, std::function<void()> onEnable, QWidget *parent = nullptr);

    const DetectedAgentRowModel &model() const { return m_model; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *directoryLabel() const { return m_directory; }
    QPushButton *enableButton() const { return m_enable; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    DetectedAgentRowModel m_model;
    std::function<void()> m_onEnable;
    SymbolView *m_icon;
    QLabel *m_name;
    QLabel *m_directory;
    QPushButton *m_enable;
};

} // namespace quillpane
