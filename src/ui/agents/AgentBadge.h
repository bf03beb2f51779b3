#pragma once

// An agent's badge: its symbol in white on a rounded square whose colour fades to 70 % towards
// the bottom. The card's header and the settings rows show it at their own sizes.

#include "ui/style/CardColors.h"

#include <QWidget>

#include <string>

namespace quillpane {

struct AgentLook;

class AgentBadge : public QWidget
{
    Q_OBJECT
public:
    AgentBadge(int side, double radius, int symbolPixels, QWidget *parent = nullptr);

    void setLook(const AgentLook &look);
    const std::string &symbol() const { return m_symbol; }
    const AdaptiveColor &color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    int m_symbolPixels;
    std::string m_symbol;
    AdaptiveColor m_color;
};

// A tracker's colour name as a colour; orange for a name the colour table does not know.
AdaptiveColor agentColor(const std::string &name);

} // namespace quillpane
