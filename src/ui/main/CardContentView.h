#pragma once

// The content area of a card tile: the view of the card's current result, the last-updated
// line of a cached push card and the card's action buttons. Item views are kept by item id
// and place and fed new data in place; a view is built afresh only when its item is new,
// moved to another place or needs a view of another kind.

#include "model/CardState.h"
#include "ui/actions/ActionRunFlow.h"
#include "ui/items/ItemViewServices.h"
#include "ui/main/CardContentPlan.h"

#include <QWidget>

#include <functional>
#include <map>

class QFrame;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace quillpane {

class CardActionsBar;
class ItemActionButtons;
class AwaitingPushView;
class CardItemView;
class ErrorCardView;
class StaleDataIndicator;
class MoreLine;
class SimpleCardValueView;

// A fresh item view of that kind, reaching outside with `services`.
CardItemView *createItemView(ItemViewKind kind, const ItemViewServices &services = {});

class CardContentView : public QWidget
{
    Q_OBJECT
public:
    explicit CardContentView(ActionServices actions = {}, ItemViewServices items = {}, QWidget *parent = nullptr);
    ~CardContentView() override;

    void setCardState(const CardState &state);
    // The same with another surface's plan (its own grid rules).
    void setCardState(const CardState &state, const ContentPlan &plan);
    // Item buttons always shown, as on the desktop, rather than while hovered.
    void setAlwaysShowItemActions(bool always) { m_alwaysShowItemActions = always; }
    // Compact cells that give up height where the surface has less room (the desktop's).
    void setFlexibleCompactCells(bool flexible) { m_flexibleCompactCells = flexible; }
    const ContentPlan &plan() const { return m_plan; }

    // The kept view of an item, or nullptr.
    CardItemView *itemView(const ItemKey &key) const;
    // The item's action buttons beside its view, or nullptr.
    ItemActionButtons *itemActions(const ItemKey &key) const;
    // The card's action buttons, or nullptr while it has none.
    CardActionsBar *cardActions() const { return m_cardActions; }
    // The result's own view while it is shown, else nullptr.
    SimpleCardValueView *simpleView() const { return m_simple; }
    ErrorCardView *errorView() const { return m_error; }
    AwaitingPushView *awaitingView() const { return m_awaiting; }
    StaleDataIndicator *staleIndicator() const { return m_indicator; }
    // The line counting the items the tile does not draw, or nullptr while it draws all.
    MoreLine *moreLine() const { return m_more; }

private:
    struct Entry
    {
        ItemViewKind kind;
        QWidget *row = nullptr; // the view, and its action buttons beside it
        CardItemView *view = nullptr;
        ItemActionButtons *actions = nullptr;
    };

    void updateItems(const std::vector<CardData> &items, const CardConfig &config);
    void updateEntry(const PlannedItem &planned, const CardData &item, const CardConfig &config);
    void updateResultViews(const CardState &state);
    void ensureGrid(QWidget *&grid, bool wanted);
    void fillGrid(QWidget *grid, const std::vector<QWidget *> &cells, int leadingEmpty);
    void relayout();

    // Which widgets the layouts hold, in order; an update that keeps it touches no layout.
    struct Arrangement
    {
        std::vector<QWidget *> rows;
        int columns = 1;
        std::vector<QWidget *> head;
        std::vector<QWidget *> tail;
        int leadingEmpty = 0;
        bool operator==(const Arrangement &) const = default;
    };

    ActionServices m_actionServices;
    ItemViewServices m_itemServices;
    bool m_alwaysShowItemActions = false;
    bool m_flexibleCompactCells = false;
    ContentPlan m_plan;
    Arrangement m_arrangement;
    QVBoxLayout *m_layout;
    std::map<ItemKey, Entry> m_entries;
    QWidget *m_headGrid = nullptr;
    QWidget *m_tailGrid = nullptr;
    SimpleCardValueView *m_simple = nullptr;
    ErrorCardView *m_error = nullptr;
    AwaitingPushView *m_awaiting = nullptr;
    StaleDataIndicator *m_indicator = nullptr;
    MoreLine *m_more = nullptr;
    QFrame *m_divider = nullptr;
    CardActionsBar *m_cardActions = nullptr;
};

} // namespace quillpane
