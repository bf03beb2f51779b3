/*
 * Exposes one tab's rows of the picker as a flat list model without copying them. data and card
 * look the rows up at each call, and m_count remembers the last size so that refresh can tell a
 * reset from a repaint.
 */
#include "ui/cloud/CardSyncRowList.h"

namespace quillpane {

CardSyncRowList::CardSyncRowList(const CardSyncPicker &picker, CardSyncPicker::Tab tab, QObject *parent)
    : QAbstractListModel(parent)
    , m_picker(picker)
    , m_tab(tab)
    , m_count(rowCount())
{
}

int CardSyncRowList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_picker.rows(m_tab).size());
}

const SyncableCard *CardSyncRowList::card(const QModelIndex &index) const
{
    const auto &rows = m_picker.rows(m_tab);
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows.size())
        return nullptr;
    return &rows[static_cast<std::size_t>(index.row())];
}

QVariant CardSyncRowList::data(const QModelIndex &index, int role) const
{
    const SyncableCard *row = card(index);
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(row->name);
    if (role == Qt::CheckStateRole)
        return row->isSelected ? Qt::Checked : Qt::Unchecked;
    return {};
}

void CardSyncRowList::refresh()
{
    const int count = rowCount();
    // A changed count resets the model, which drops the scroll position; an equal count only marks
    // every row changed so visible rows repaint. With no rows nothing is emitted, since index(-1)
    // would be invalid.
    if (count != m_count) {
        beginResetModel();
        m_count = count;
        endResetModel();
    } else if (count > 0) {
        emit dataChanged(index(0), index(count - 1));
    }
}

} // namespace quillpane
