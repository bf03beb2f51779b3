#pragma once

// The sheet in which a signed-in user pushes local cards to the current workspace and pulls the
// workspace's cards into the local list. It paints CardSyncPickerViewModel over the picker's
// state; the lists are list views that build only the rows they show. It loads when first shown.

#include "cloud/CardSyncPicker.h"

#include <QWidget>

#include <array>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace quillpane {

class CardSyncRowList;

class CardSyncPickerSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 450;

    CardSyncPickerSheet(CardSyncPicker::Services services, QWidget *parent = nullptr);
    ~CardSyncPickerSheet() override;

    CardSyncPicker &picker() { return *m_picker; }
    // For tests: the parts a user presses.
    QPushButton *doneButton() const { return m_done; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *actionButton() const { return m_action; }
    QTabBar *tabs() const { return m_tabs; }
    QListView *list() const { return m_list; }

signals:
    // "Done": the host closes the sheet.
    void dismissed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    CardSyncRowList &rowsOf(CardSyncPicker::Tab tab) const;

    CardSyncPicker *m_picker = nullptr;
    std::array<CardSyncRowList *, 2> m_rowLists {};
    bool m_loadedOnce = false;

    QPushButton *m_done = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QTabBar *m_tabs = nullptr;
    QPushButton *m_selectAll = nullptr;
    QListView *m_list = nullptr;
    QPushButton *m_action = nullptr;
    QWidget *m_resultLine = nullptr;
    QLabel *m_resultSymbol = nullptr;
    QLabel *m_resultText = nullptr;
};

} // namespace quillpane
