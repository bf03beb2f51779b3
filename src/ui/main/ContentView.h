#pragma once

// The main window's root view: the session-expired banner, the card list (or the welcome
// while there are no cards), a divider and the footer. The list keeps one tile per card and
// feeds it new states in place; tiles are created and dropped only as cards come and go.

#include "model/CardState.h"
#include "model/Uuid.h"
#include "ui/actions/ActionRunFlow.h"
#include "ui/items/ItemViewServices.h"
#include "ui/main/MainWindowFooter.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QMimeData;
class QScrollArea;
class QVBoxLayout;

namespace quillpane {

class AppNotificationCenter;
class CardManager;
class CardSyncUploader;
class CardView;
class DesktopPinService;
class SettingsManager;
class UpdateChecker;

class ContentView : public QWidget
{
    Q_OBJECT

public:
    // The longest a shown list lags behind the card store.
    static constexpr int kSyncIntervalMs = 16;

    // What the list asks of the pull engine. Each may be empty: the request is then dropped.
    struct PullActions
    {
        std::function<void()> refreshAll;
        std::function<void(const Uuid &)> refreshCard;
        // A file card's banner: lets the user pick the file again.
        std::function<void(const Uuid &)> reauthorizeFileAccess;
        // The welcome's "Load Sample Cards": the default script cards, then the samples (when
        // the build has their address).
        std::function<void()> loadSampleCards;

        // All four on that card store, which must outlive the view.
        static PullActions on(CardManager &cards);
    };

    struct Services
    {
        CardManager &cards;
        SettingsManager &settings;
        UpdateChecker &updater;
        // Menu commands (add card, refresh all, undo delete) reach the list through it; the
        // session banner asks it to open the settings.
        AppNotificationCenter &notifications;
        PullActions pull;
        MainWindowFooter::Actions footer;
        // Null: cards cannot be pinned to the desktop.
        DesktopPinService *desktopPins = nullptr;
        // Null: the tiles' cloud-sync button stores the link and uploads nothing.
        CardSyncUploader *uploader = nullptr;
        // What the tiles' action buttons run with; without a runner they are disabled.
        ActionServices actions = {};
        // What the tiles' item views reach outside with.
        ItemViewServices items = {};
        // Opens the menu-bar items sheet over the window; empty: the button stays disabled.
        std::function<void(QWidget *window)> openMenuBarItems = {};
        // Presents the add sheet (no card) or the edit sheet over the window and calls `closed`
        // once it has saved or cancelled; empty: the add buttons stay disabled and tiles offer
        // no "Edit...".
        std::function<void(QWidget *window, std::optional<CardConfig> card, std::function<void()> closed)>
            presentCardSheet = {};
    };

    explicit ContentView(const Services &services, QWidget *parent = nullptr);
    ~ContentView() override;

    // Whether the add sheet, or the edit sheet of a card, is presented.
    bool isShowingAddSheet() const { return m_showingAddSheet; }
    const std::optional<CardConfig> &editingConfig() const { return m_editingConfig; }
    bool isShowingMenuBarManager() const { return m_showingMenuBarManager; }
    bool showsHiddenCards() const { return m_showHiddenCards; }
    const std::optional<Uuid> &selectedCardId() const { return m_selectedCardId; }

    // The tile of a listed card; nullptr when the card has no row or its row has not yet come
    // within a viewport height of what the list shows.
    CardView *cardView(const Uuid &id) const;
    // The row around the tile (what is dragged and dropped onto); nullptr when none.
    QWidget *cardRow(const Uuid &id) const;
    // Listed cards in layout order, visible rows first, then the hidden section's rows.
    std::vector<Uuid> rowOrder() const;
    // True when no sync of the rows and no building of tiles is waiting for the event loop.
    bool isCaughtUp() const { return !m_syncPending && !m_tileBuildPending; }

    QScrollArea *cardList() const { return m_scroll; }
    QWidget *emptyState() const { return m_emptyState; }
    QAbstractButton *menuBarButton() const { return m_menuBarButton; }
    QAbstractButton *hiddenToggleButton() const { return m_hiddenToggle; }
    QAbstractButton *addButton() const { return m_addButton; }
    QAbstractButton *refreshButton() const { return m_refreshButton; }

    // A drop of strings onto the row of `targetId`: the first one names the dragged card,
    // which goes directly before the target. False when the drop is refused.
    bool handleDrop(const QMimeData &data, const Uuid &targetId);
    // Turns everything of the card in the menu bar off when anything is on, else all on.
    void toggleMenuBar(const Uuid &cardId);
    void setHidden(const Uuid &cardId, bool hidden);
    // Delete and the arrow keys of the focused list; true when the key was handled.
    bool handleKey(int key);

    // Brings the rows up to date with the card store at once (it otherwise happens once per
    // turn of the event loop, however many changes arrived, and while the list is hidden not
    // until it is shown).
    void syncRows();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Row;

    void buildHeader();
    void scheduleSync();
    void updateHeader();
    void updateSelectionOutline();
    void select(const std::optional<Uuid> &id);
    void buildTile(Row *row);
    // Builds the tiles of the rows in view at once and of those within one viewport height of
    // it over the next turns; the others keep a placeholder height.
    void buildTilesNearView();
    void scheduleTileBuild();
    void tellTilesAccountChanged();
    // One tile at most shows its hover state: the one the pointer is over. Tiles that move
    // under a still pointer (rows added, removed or scrolled) get no enter or leave events.
    void tileEntered(const CardView *entered);
    void syncHoverToPointer();
    void refreshAll();
    void refreshCard(const Uuid &id);
    void deleteCard(const Uuid &id);

    // Each row keeps this much room on either side of its tile. Half the 12-point gap between
    // rows sits above and below each tile, inside its row, so the tile's shadow has room before
    // the row clips it.
    static constexpr int kSideMargin = 20;
    // Tiles built per turn of the event loop beyond those in view.
    static constexpr int kRowsPerTurn = 12;
    static constexpr int kHalfGap = 6;

    CardManager &m_cards;
    SettingsManager &m_settings;
    UpdateChecker &m_updater;
    AppNotificationCenter &m_notifications;
    PullActions m_pull;
    MainWindowFooter::Actions m_footerActions;
    DesktopPinService *m_desktopPins;
    std::function<void(QWidget *)> m_openMenuBarItems;
    std::function<void(QWidget *, std::optional<CardConfig>, std::function<void()>)> m_presentCardSheet;
    std::optional<CardConfig> m_editingConfig;
    void showAddSheet();
    void showEditSheet(const Uuid &id);
    CardSyncUploader *m_uploader;
    ActionServices m_actions;
    ItemViewServices m_items;

    bool m_showingAddSheet = false;
    bool m_showingMenuBarManager = false;
    bool m_showHiddenCards = false;
    std::optional<Uuid> m_selectedCardId;
    bool m_syncPending = false;
    // Changes arrived while hidden (or nothing was built yet): sync when shown.
    bool m_rowsStale = false;
    bool m_tileBuildPending = false;

    QWidget *m_banner = nullptr;
    QWidget *m_emptyState = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_header = nullptr;
    QAbstractButton *m_menuBarButton = nullptr;
    QAbstractButton *m_hiddenToggle = nullptr;
    QAbstractButton *m_addButton = nullptr;
    QAbstractButton *m_refreshButton = nullptr;
    QWidget *m_hiddenDivider = nullptr;
    QWidget *m_hiddenTitle = nullptr;
    QWidget *m_footer = nullptr;
    std::map<Uuid, Row *> m_rows;
    // The row whose card is being dragged; it outlives its card until the drag returns.
    Row *m_draggingRow = nullptr;
    bool m_draggedRowRetired = false;
};

} // namespace quillpane
