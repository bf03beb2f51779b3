#pragma once

// The content of one desktop panel: a header row (source, name, staleness, age, refresh), the
// card's items laid out by the panel's layout, its action bar, and the context menu for size,
// layout, placement, refresh and close. Fed new states in place: item views are kept by item
// and place, so a timer keeps counting and a map keeps its camera across pushes.

#include "model/CardState.h"
#include "ui/actions/ActionRunFlow.h"
#include "ui/items/ItemViewServices.h"
#include "ui/surfaces/DesktopCardModel.h"
#include "ui/surfaces/DesktopWidgetLayout.h"
#include "ui/surfaces/DesktopWidgetSize.h"
#include "ui/surfaces/PanelAlignment.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QMenu;

namespace quillpane {

class AgentDateFormatter;
class ClearScrollArea;
class CardActionsBar;
class CardContentView;
class ElidedLabel;
class PlainSymbolButton;
class SymbolView;

class DesktopCardView : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> onClose;
        std::function<void(DesktopWidgetSize)> onResize;
        std::function<void(PanelAlignment)> onAlign;
        std::function<void(DesktopWidgetLayout)> onLayout;
        std::function<void()> onRefresh;
    };

    DesktopCardView(Callbacks callbacks, ActionServices actions, ItemViewServices items,
                    QWidget *parent = nullptr);
    ~DesktopCardView() override;

    void setCardState(const CardState &state, DesktopWidgetLayout layout);
    // Draws the same state again, in colours of the current appearance.
    void refreshAppearance();
    // Redraws the age against `now`.
    void tick(std::chrono::system_clock::time_point now);

    // The context menu for the current state, as shown on a right click.
    QMenu *buildContextMenu(QWidget *parent) const;

    CardContentView *content() const { return m_content; }
    PlainSymbolButton *refreshButton() const { return m_refresh; }
    QLabel *resultLabel() const { return m_resultLabel; }
    // The symbol before an error or the wait for a push; hidden for a simple value.
    SymbolView *resultSymbol() const { return m_resultSymbol; }
    QLabel *ageLabel() const { return m_age; }
    const DesktopHeader &header() const { return m_header; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The age follows the shared second tick while the panel is shown.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateResult(const CardState &state);

    std::chrono::system_clock::time_point now() const;

    Callbacks m_callbacks;
    ItemViewServices m_items;
    bool m_fed = false;
    CardState m_state;
    DesktopWidgetLayout m_layout = DesktopWidgetLayout::grid;
    DesktopHeader m_header;
    std::unique_ptr<AgentDateFormatter> m_dates;
    SymbolView *m_source;
    ElidedLabel *m_name;
    SymbolView *m_stale;
    QLabel *m_age;
    PlainSymbolButton *m_refresh;
    ClearScrollArea *m_scroll;
    CardContentView *m_content;
    QWidget *m_result;
    SymbolView *m_resultSymbol;
    QLabel *m_resultLabel;
    QWidget *m_actionsDivider;
    CardActionsBar *m_actions;
};

} // namespace quillpane
