#pragma once

// A pipeline item: the tasks with their assignees, title, status pill, ETA, a thin progress
// bar while a task runs and a line of detail, a header summary of the queued and running
// tasks, and an overflow line. The rows are one painted widget. What it shows is worked out by
// pipelineItemModel; the widgets only paint it.

#include "ui/items/ItemColumnView.h"
#include "ui/items/ListItemModels.h"

class QLabel;

namespace quillpane {

class ItemEmptyState;
class PipelineRows;

class PipelineCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    explicit PipelineCardItemView(QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const PipelineItemModel &model() const { return m_model; }

private:
    PipelineItemModel m_model;
    QLabel *m_summary;
    PipelineRows *m_rows;
    ItemEmptyState *m_empty;
};

} // namespace quillpane
