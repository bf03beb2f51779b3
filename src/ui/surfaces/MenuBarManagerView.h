#pragma once

// The window-modal sheet in which the user picks the card values the status item shows: every
// card with one switch per value, the count against the maximum, "Hide All" and "Done". Every
// flip saves at once. Rows are kept by card and extraction or item id, so a switch keeps its
// value across pushes; a row whose value changes elsewhere follows it and saves once more, on
// the turn after the change is published.

#include "model/CardState.h"
#include "ui/surfaces/MenuBarSheetModel.h"

#include <QDialog>

#include <functional>
#include <map>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillpane {

class ElidedLabel;

class MenuBarManagerView : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        std::function<const std::vector<CardState> &()> cardStates;
        std::function<void(const CardConfig &)> updateCard;
        std::string locale; // of the extraction values; empty: the user's
    };

    class Row;

    MenuBarManagerView(Services services, QWidget *parent = nullptr);
    ~MenuBarManagerView() override;

    // Follows the card store: connect its published changes here.
    void cardStatesChanged();

    QLabel *countLabel() const { return m_count; }
    QPushButton *hideAllButton() const { return m_hideAll; }
    QPushButton *doneButton() const { return m_done; }
    // The switch rows in list order (headers left out).
    std::vector<Row *> switchRows() const;

private:
    void rebuild();
    void flip(Row &row, bool on);
    void hideAll();
    const CardState *stateOf(const Uuid &cardId) const;

    Services m_services;
    QLabel *m_count;
    QPushButton *m_hideAll;
    QPushButton *m_done;
    QScrollArea *m_scroll;
    QWidget *m_empty;
    QWidget *m_list = nullptr;
    std::vector<MenuBarRow::Key> m_order;
    std::map<MenuBarRow::Key, Row *> m_rows;
};

// One row: a header, or a dot, its label and a switch.
class MenuBarManagerView::Row : public QWidget
{
    Q_OBJECT
public:
    Row(const MenuBarRow &model, QWidget *parent);

    const MenuBarRow &model() const { return m_model; }
    bool isOn() const { return m_on; }
    QAbstractButton *toggle() const { return m_switch; }
    void setModel(const MenuBarRow &model);
    // Sets the switch without running the flip.
    void setOn(bool on);

    std::optional<bool> watched;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MenuBarRow m_model;
    bool m_on = false;
    ElidedLabel *m_label;
    ElidedLabel *m_detail = nullptr;
    QAbstractButton *m_switch = nullptr;
};

} // namespace quillpane
