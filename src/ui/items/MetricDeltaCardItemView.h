#pragma once

// A metric delta item: a key figure in large type, its change as an arrow and a signed amount
// in green or red, a percentage pill, a sparkline of recent values and the caption. What it
// shows is worked out by metricDeltaItemModel in the user's locale; the widget only paints it.

#include "ui/items/FigureItemModels.h"
#include "ui/items/ItemColumnView.h"

class QLabel;

namespace quillpane {

class MetricFigure;

class MetricDeltaCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    // `locale`: the ICU locale of amounts and decimals; empty takes the user's.
    explicit MetricDeltaCardItemView(QWidget *parent = nullptr, std::string locale = {});
    void setCard(const CardData &card) override;
    const MetricDeltaItemModel &model() const { return m_model; }

private:
    std::string m_locale;
    MetricDeltaItemModel m_model;
    QLabel *m_period;
    MetricFigure *m_figure;
};

} // namespace quillpane
