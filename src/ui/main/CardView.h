#pragma once

// The tile of one card in the main window's list: header row with the name, cached-data
// badge, cloud-sync button and hover toolbar; the stale and file-access banners; the content.
// A tile is kept per card and fed new states in place, so its item views (and their own
// state) survive pushes.

#include "model/CardState.h"
#include "model/SystemClock.h"
#include "model/Uuid.h"
#include "ui/actions/ActionRunFlow.h"
#include "ui/items/ItemViewServices.h"
#include "ui/main/CardTileModel.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QMenu;

namespace quillpane {

class AIAgentCardView;
class AIAgentManager;
class CheckpointManager;
class CardContentView;
class CardSyncUploader;
class DesktopPinService;
class ModernIconButton;
class StaleDataBanner;

struct CardViewCallbacks
{
    std::function<void()> onRefresh;
    std::function<void()> onDelete;
    // Each of these may be empty: the control that calls it is then left out.
    std::function<void()> onEdit;
    std::function<void()> onToggleMenuBar;
    std::function<void()> onHide;
};

// What the tile reads and changes outside itself. A member left empty (or null) is done
// without: signed out, no workspace, changes not stored, no file re-selection, no desktop
// pins, nothing uploaded.
struct CardTileServices
{
    std::function<bool()> isLoggedIn;
    std::function<std::optional<std::string>()> currentWorkspaceId;
    std::function<void(const CardConfig &)> updateCard;
    // The file-access banner's button: lets the user pick a file card's file again.
    std::function<void(const Uuid &)> reauthorizeFileAccess;
    DesktopPinService *desktopPins = nullptr;
    // An upload is queued past the tile's own life, so the uploader must outlive the tiles.
    CardSyncUploader *uploader = nullptr;
    // What the card's and items' action buttons run with; without a runner they are disabled.
    ActionServices actions;
    // What the item views reach outside with (pictures, links, the clipboard).
    ItemViewServices items;
    // An agent card's figures and its project's checkpoints, and the time they are shown at.
    // Without the agent manager an agent card keeps its loading row.
    AIAgentManager *agents = nullptr;
    CheckpointManager *checkpoints = nullptr;
    const Clock *clock = &systemClock();
};

class CardView : public QWidget
{
    Q_OBJECT

public:
    CardView(const CardState &state, CardViewCallbacks callbacks, CardTileServices services,
             QWidget *parent = nullptr);
    ~CardView() override;

    // Updates the tile in place.
    void setCardState(const CardState &state);
    // Sign-in or sign-out: the cloud button shows or goes at once.
    void accountChanged() { refresh(); }
    const CardState &cardState() const { return m_state; }

    // The keyboard selection's outline.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    void setServices(CardTileServices services);

    // Whether anything of the card is in the menu bar.
    bool isInMenuBar() const;
    void toggleCloudSync();
    void toggleDesktopPin();
    void toggleNotchPin();

    bool isHovering() const { return m_hovering; }
    // Follows enter and leave events; the list also sets it when tiles move under a pointer
    // that stays still, which sends no such events.
    void setHovering(bool hovering);
    // 1.0 at rest, 1.01 under the pointer once the zoom has settled.
    double scale() const;
    // The hover toolbar's opacity: 0 away from the tile, 1 under the pointer.
    double toolbarOpacity() const;

    const CardTileModel &model() const { return m_model; }
    CardContentView *content() const;
    // Left to right; empty for an agent card.
    QList<ModernIconButton *> toolbarButtons() const;
    QAbstractButton *cloudButton() const;
    QLabel *nameLabel() const;
    StaleDataBanner *staleBanner() const;
    // The view an agent card shows instead of the tile, or nullptr.
    AIAgentCardView *agentView() const;
    // The context menu as a right click opens it; nullptr for an agent card.
    QMenu *createContextMenu(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Parts;

    void refresh();
    void showAgentView(const std::string &trackerId);
    void updateAgentView();
    void applyColors();
    void runAction(TileAction action);
    TileInputs inputs() const;
    void updateCardConfig(const CardConfig &config);
    void syncCardToAPI(const CardConfig &config);
    void watchUploader();

    CardState m_state;
    CardViewCallbacks m_callbacks;
    CardTileServices m_services;
    CardTileModel m_model;
    bool m_selected = false;
    bool m_hovering = false;
    Parts *m_parts = nullptr;
    QMetaObject::Connection m_uploaderConnection;
};

} // namespace quillpane
