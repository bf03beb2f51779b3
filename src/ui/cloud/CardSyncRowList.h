#pragma once

// One list of the card sync sheet as a list model: a QListView over it builds only the rows
// it shows. The rows are read from the picker at every repaint; refresh() follows each change
// (keeping the scroll position while the number of rows stays).

#include "cloud/CardSyncPicker.h"

#include <QAbstractListModel>

namespace quillpane {

class CardSyncRowList : public QAbstractListModel
{
    Q_OBJECT

public:
    CardSyncRowList(const CardSyncPicker &picker, CardSyncPicker::Tab tab, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const SyncableCard *card(const QModelIndex &index) const;
    void refresh();

private:
    const CardSyncPicker &m_picker;
    CardSyncPicker::Tab m_tab;
    int m_count = 0;
};

} // namespace quillpane
