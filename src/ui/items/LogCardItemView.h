#pragma once

// A log item: a header with the entry count, a box of entries that grows to 200 points and
// scrolls beyond, and the caption. Entries are compact lines (timestamp, level symbol,
// message) unless any entry names a sender or receiver: then every entry is a conversation
// row. The entries are one painted, scrolling widget however many there are; only those in
// view are painted. What it shows is worked out by logItemModel; the widgets only paint it.

#include "ui/items/ItemColumnView.h"
#include "ui/items/ListItemModels.h"

#include <QAbstractScrollArea>

#include <vector>

class QScrollBar;

namespace quillpane {

class CapsuleBadge;
class ItemEmptyState;
class LogBox;

class LogCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    explicit LogCardItemView(QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const LogItemModel &model() const { return m_model; }
    LogBox *box() const { return m_box; }

private:
    LogItemModel m_model;
    CapsuleBadge *m_count;
    LogBox *m_box;
    ItemEmptyState *m_empty;
};

// The entries on their rounded, outlined box: as tall as they are, up to 200, then scrolling.
class LogBox : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 200;

    explicit LogBox(QWidget *parent = nullptr);
    void setModel(const LogItemModel *model);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The entries' own height, padding included, at the box's `width`.
    int contentHeight(int width) const;
    // The bar shown over the box's edge while the entries scroll.
    QScrollBar *scrollBar() const { return m_bar; }
    // The entries' heights at a width of the rows, laid out once per width and model.
    const std::vector<int> &rowHeights(int rowWidth) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowWidthFor(int boxWidth) const;
    int rowHeight(const LogLineModel &line, int width) const;
    void paintRow(QPainter &painter, const LogLineModel &line, const QRect &row) const;
    void updateScrollRange();

    QScrollBar *m_bar;
    const LogItemModel *m_model = nullptr;
    mutable int m_decidedFor = -1; // the box width the row width was decided for
    mutable int m_decidedRowWidth = 0;
    mutable int m_heightsWidth = -1;
    mutable std::vector<int> m_heights;
    mutable std::vector<int> m_tops;
};

} // namespace quillpane
