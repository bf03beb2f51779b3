#pragma once

// The frame most item views share: a column padded 12 left and right and 10 top and bottom,
// the header row first, the view's own parts, and the item's subtitle as a caption last.

#include "ui/items/CardItemView.h"
#include "ui/items/FigureItemModels.h"

#include <optional>
#include <string>

class QVBoxLayout;

namespace quillpane {

class ItemHeaderRow;
class WrappingLabel;

class ItemColumnView : public CardItemView
{
    Q_OBJECT
public:
    ItemHeaderRow *headerRow() const { return m_header; }
    WrappingLabel *captionLabel() const { return m_caption; }

protected:
    explicit ItemColumnView(QWidget *parent = nullptr, int spacing = 8);

    // Adds a part between the header and the caption, in order.
    void addPart(QWidget *part, Qt::Alignment alignment = {});
    // None hides the header row.
    void showHeader(const std::optional<ItemHeader> &header);
    // None hides the caption; an empty text keeps its line.
    void showCaption(const std::optional<std::string> &caption);
    void setCaptionCentred(bool centred);

private:
    QVBoxLayout *m_column;
    ItemHeaderRow *m_header;
    WrappingLabel *m_caption;
};

} // namespace quillpane
