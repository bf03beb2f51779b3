#pragma once

// The grid of a table item: header row, body rows and overflow line, painted in one widget.

#include "ui/items/ListItemModels.h"
#include "ui/items/PaintedBody.h"

#include <vector>

namespace quillpane {

class TableGrid : public PaintedBody
{
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;
    void setModel(const TableItemModel *model);

    // The body rows' heights at `width`, laid out once per width and model.
    const std::vector<int> &rowHeights(int width) const;

protected:
    int lay(ItemCanvas &canvas) const override;

private:
    struct Sizes;
    int cellHeight(const TableCellModel &cell, int contentWidth, const Sizes &sizes) const;
    void paintCell(ItemCanvas &canvas, const TableCellModel &cell, const QRect &box, CellAlignment alignment,
                   const Sizes &sizes) const;

    const TableItemModel *m_model = nullptr;
    mutable int m_heightsWidth = -1;
    mutable std::vector<int> m_heights;
    mutable std::vector<int> m_tops; // each row's top below the header
};

} // namespace quillpane
