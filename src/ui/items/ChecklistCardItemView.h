#pragma once

// A checklist item: the header with a done-count badge, a thin progress bar, the first ten
// tasks with a tick or an open circle each, and an overflow line. It offers no control: a
// task's done flag changes only with new data. What it shows is worked out by
// checklistItemModel; the widget only paints it.

#include "ui/items/FigureItemModels.h"
#include "ui/items/ItemColumnView.h"

namespace quillpane {

class CapsuleBadge;
class ChecklistBody;
class ItemEmptyState;

class ChecklistCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    explicit ChecklistCardItemView(QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const ChecklistItemModel &model() const { return m_model; }

private:
    ChecklistItemModel m_model;
    CapsuleBadge *m_openBadge; // in the secondary colour, while tasks are open
    CapsuleBadge *m_doneBadge; // in green, when all are done
    ChecklistBody *m_body;
    ItemEmptyState *m_empty;
};

} // namespace quillpane
