#pragma once

// A table item: a title row that counts the rows, a grid of equal columns with an optional
// header row, zebra stripes and a compact density, a row limit with an overflow line, and the
// caption. The grid is one painted widget, however many rows it holds: row heights are kept
// per width and only the rows in view are painted. What it shows is worked out by
// tableItemModel; the widgets only paint it.

#include "ui/items/ItemColumnView.h"
#include "ui/items/ListItemModels.h"

class QLabel;

namespace quillpane {

class ItemEmptyState;
class TableGrid;

class TableCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    explicit TableCardItemView(QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const TableItemModel &model() const { return m_model; }
    TableGrid *grid() const { return m_grid; }

private:
    TableItemModel m_model;
    QLabel *m_count;
    TableGrid *m_grid;
    QWidget *m_empty;
};

} // namespace quillpane
