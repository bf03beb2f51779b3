#pragma once

// A stages item: a chain of named stages, each a status circle with a symbol, joined by
// coloured connectors, left to right or top to bottom; the stage under way carries a pulsing
// ring. The title row ends with the summary or the count of finished stages. What it shows is
// worked out by stagesItemModel; the widgets only paint it.

#include "ui/items/ItemColumnView.h"
#include "ui/items/ListItemModels.h"
#include "ui/items/PaintedBody.h"

#include <map>

class QLabel;
class QVariantAnimation;

namespace quillpane {

class ItemEmptyState;
class StagesChain;

class StagesCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    explicit StagesCardItemView(QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const StagesItemModel &model() const { return m_model; }
    StagesChain *chain() const { return m_chain; }

private:
    StagesItemModel m_model;
    QLabel *m_end;
    StagesChain *m_chain;
    ItemEmptyState *m_empty;
};

// The chain on its bordered box. One pulse animation per ring, running only while shown.
class StagesChain : public PaintedBody
{
    Q_OBJECT
public:
    explicit StagesChain(QWidget *parent = nullptr);
    void setModel(const StagesItemModel *model);
    // How many rings pulse now.
    int runningPulses() const;

protected:
    int lay(ItemCanvas &canvas) const override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // 0 at the ring's start, 1 at the end of its second.
    double pulse(std::size_t stage) const;
    void paintCircle(ItemCanvas &canvas, std::size_t index, const QPointF &centre) const;
    int layHorizontal(ItemCanvas &canvas) const;
    int layVertical(ItemCanvas &canvas) const;

    const StagesItemModel *m_model = nullptr;
    std::map<std::size_t, QVariantAnimation *> m_pulses; // by stage position
};

} // namespace quillpane
