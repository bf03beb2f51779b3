#pragma once

#include <QStyledItemDelegate>

namespace quillpane {

class CardSyncRowList;

// Paints one row of the card sync sheet: check box, name on one line, status badge, and the
// divider below.
class CardSyncRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;

    CardSyncRowDelegate(const CardSyncRowList &rows, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const CardSyncRowList &m_rows;
};

} // namespace quillpane
