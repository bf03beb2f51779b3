#pragma once

// A gauge item: a ring open at the bottom whose arc shows the value between its minimum and
// maximum, the value in the middle, and the header and subtitle around it. What it shows is
// worked out by gaugeItemModel; the widget only paints it.

#include "ui/items/FigureItemModels.h"
#include "ui/items/ItemColumnView.h"

namespace quillpane {

class GaugeDial;

class GaugeCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    static constexpr double kLineWidth = 8;
    static constexpr double kDiameter = 90;

    explicit GaugeCardItemView(QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const GaugeItemModel &model() const { return m_model; }

private:
    GaugeItemModel m_model;
    GaugeDial *m_dial;
};

} // namespace quillpane
