// What a tile does when asked: its context menu, the toolbar's actions, and the changes it
// hands to the card store, the cloud uploader and the desktop pins.

#include "ui/main/CardView.h"

#include "cloud/CardSyncUploader.h"
#include "platform/RunLater.h"
#include "ui/main/DesktopPinService.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace quillpane {

TileInputs CardView::inputs() const
{
    TileInputs in;
    in.hasEdit = bool(m_callbacks.onEdit);
    in.hasToggleMenuBar = bool(m_callbacks.onToggleMenuBar);
    in.hasHide = bool(m_callbacks.onHide);
    // Only a push card has a cloud button, so only then is the account asked.
    if (m_state.config.source.isPush() && m_services.isLoggedIn)
        in.isLoggedIn = m_services.isLoggedIn();
    if (const DesktopPinService *pins = m_services.desktopPins)
        in.desktopPinned = pins->isPinned(m_state.id);
    if (m_services.uploader && m_state.config.remoteCardId)
        in.syncFailure = m_services.uploader->failure(m_state.config.id);
    return in;
}

QMenu *CardView::createContextMenu(QWidget *parent)
{
    if (m_model.agentTrackerId)
        return nullptr;
    // Pins are read when the menu opens, so it shows the current ones.
    m_model = cardTileModel(m_state, inputs());
    auto *menu = new QMenu(parent);
    // A push card without an editor starts its menu with the divider; keep it.
    menu->setSeparatorsCollapsible(false);
    // A menu is a window of its own and does not take the tile's palette: its icons are drawn
    // in the menu's colours so they show on its background.
    const QColor ink = resolvedColor(systemColor(SystemColor::primary), *menu);
    const QColor red = resolvedColor(systemColor(SystemColor::red), *menu);
    for (const MenuEntryModel &entry : m_model.menu) {
        if (entry.divider) {
            menu->addSeparator();
            continue;
        }
        QString text = QString::fromStdString(entry.text);
        QAction *action = menu->addAction(text);
        const QImage icon = SymbolCatalog::image(entry.symbol, 32, entry.destructive ? red : ink);
        if (!icon.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(icon)));
        action->setEnabled(entry.enabled);
        const TileAction tileAction = entry.action;
        QPointer<CardView> self(this);
        QObject::connect(action, &QAction::triggered, menu, [self, tileAction] {
            if (self)
                self->runAction(tileAction);
        });
    }
    return menu;
}

void CardView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void CardView::runAction(TileAction action)
{
    // A copy runs, so a callback that deletes this tile does not destroy itself mid-call.
    auto call = [](std::function<void()> f) {
        if (f)
            f();
    };
    switch (action) {
    case TileAction::refresh:
        call(m_callbacks.onRefresh);
        break;
    case TileAction::edit:
        call(m_callbacks.onEdit);
        break;
    case TileAction::toggleMenuBar:
        call(m_callbacks.onToggleMenuBar);
        break;
    case TileAction::hide:
        call(m_callbacks.onHide);
        break;
    case TileAction::desktopPin:
        toggleDesktopPin();
        break;
    case TileAction::notchPin:
        toggleNotchPin();
        break;
    case TileAction::deleteCard:
        call(m_callbacks.onDelete);
        break;
    }
}

void CardView::updateCardConfig(const CardConfig &config)
{
    if (m_services.updateCard)
        m_services.updateCard(config);
}

void CardView::toggleCloudSync()
{
    const CloudSyncToggle toggle = toggledCloudSync(m_state.config);
    // Switched off, or on again: an earlier failure no longer describes the card.
    if (m_services.uploader)
        m_services.uploader->forget(m_state.config.id);
    // The upload is only queued here and starts after the change below is stored; queuing it
    // first leaves nothing of this tile to touch once the store has answered.
    if (toggle.upload)
        syncCardToAPI(toggle.config);
    updateCardConfig(toggle.config);
}

void CardView::syncCardToAPI(const CardConfig &config)
{
    // The workspace is read at once: the services this tile was given may not outlive it, but
    // the upload does. It starts after the change is stored.
    const std::optional<std::string> workspaceId =
        m_services.currentWorkspaceId ? m_services.currentWorkspaceId() : std::nullopt;
    CardSyncUploader *uploader = m_services.uploader;
    if (!workspaceId || !uploader)
        return;
    runLater(uploader,
             [uploader, config, workspace = *workspaceId] { uploader->syncCard(workspace, config); });
}

void CardView::toggleDesktopPin()
{
    DesktopPinService *pins = m_services.desktopPins;
    if (!pins)
        return;
    if (pins->hasPanel(m_state.id))
        pins->closePanel(m_state.id);
    else
        pins->showPanel(m_state.id);
}

void CardView::toggleNotchPin()
{
    updateCardConfig(toggledNotchPin(m_state.config));
}

} // namespace quillpane
