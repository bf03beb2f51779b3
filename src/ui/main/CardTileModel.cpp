/*
 * Computes everything a card tile shows around its content from the card state and the creator's
 * inputs, with no widgets involved. cardTileModel returns early for a push card with an AI-agent
 * tracker id, leaving only the name and the id; otherwise it fills the banner flags and uses the
 * helpers here to build the cloud button, the hover toolbar and the context menu. The two toggle
 * functions return changed copies of a configuration and never touch the original. CardView calls
 * cardTileModel on every refresh and compares nothing itself, so the order of the vectors here is
 * the order on screen.
 */
#include "ui/main/CardTileModel.h"

#include "ui/main/CardStateViews.h"
#include "ui/main/MenuBarPresence.h"

namespace quillpane {

namespace {

CloudButtonModel cloudButton(const CardState &state, const TileInputs &inputs)
{
    CloudButtonModel cloud;
    // Pull cards never show the button, whatever their remote id; a push card also needs a
    // signed-in user.
    cloud.visible = state.config.source.isPush() && inputs.isLoggedIn;
    // Synced exactly while a remote id is held, whatever the cloudSyncEnabled flag says.
    cloud.synced = state.config.remoteCardId.has_value();
    cloud.symbol = cloud.synced ? "cloud.fill" : "icloud.slash";
    cloud.tint = cloud.synced ? SystemColor::blue : SystemColor::secondary;
    cloud.tooltip = cloud.synced ? "Cloud sync enabled" : "Cloud sync disabled";
    // Sync stays on after a failed upload; the button says so rather than look synced.
    if (cloud.synced && inputs.syncFailure) {
        cloud.symbol = "exclamationmark.triangle.fill";
        cloud.tint = SystemColor::orange;
        cloud.tooltip = "Cloud sync failed: " + *inputs.syncFailure;
    }
    return cloud;
}

std::vector<ToolbarButtonModel> toolbar(const CardState &state, const TileInputs &inputs)
{
    std::vector<ToolbarButtonModel> buttons;
    // Order is refresh (pull cards only), tray toggle, hide, then delete, which is appended in
    // every case and so is always last.
    const bool pull = !state.config.source.isPush();
    if (pull)
        buttons.push_back(
            { TileAction::refresh, "arrow.clockwise", SystemColor::secondary, state.isLoading, {} });
    if (inputs.hasToggleMenuBar) {
        const bool shown = isInMenuBar(state);
        buttons.push_back({ TileAction::toggleMenuBar, "menubar.dock.rectangle",
                            shown ? SystemColor::blue : SystemColor::secondary, false,
                            shown ? "Remove from tray" : "Add to tray" });
    }
    if (inputs.hasHide) {
        const bool hidden = state.config.hidden;
        buttons.push_back({ TileAction::hide, hidden ? "eye" : "eye.slash", SystemColor::secondary, false,
                            hidden ? "Unhide card" : "Hide card" });
    }
    buttons.push_back({ TileAction::deleteCard, "trash", SystemColor::red, false, {} });
    return buttons;
}

// Other fields keep the MenuEntryModel defaults, so an entry is enabled and not destructive unless
// the caller changes it.
MenuEntryModel entry(TileAction action, std::string text, std::string symbol)
{
    MenuEntryModel e;
    e.action = action;
    e.text = std::move(text);
    e.symbol = std::move(symbol);
    return e;
}

MenuEntryModel divider()
{
    MenuEntryModel e;
    e.divider = true;
    return e;
}

std::vector<MenuEntryModel> contextMenu(const CardState &state, const TileInputs &inputs)
{
    std::vector<MenuEntryModel> menu;
    // Refresh and edit are optional, so a push card without an edit callback starts its menu with
    // a divider.
    if (!state.config.source.isPush())
        menu.push_back(entry(TileAction::refresh, "Refresh", "arrow.clockwise"));
    if (inputs.hasEdit)
        menu.push_back(entry(TileAction::edit, "Edit...", "pencil"));
    menu.push_back(divider());
    // An absent value counts as unpinned for the label, so the disabled entry reads "Pin to
    // Desktop".
    const bool pinned = inputs.desktopPinned.value_or(false);
    MenuEntryModel desktop = pinned ? entry(TileAction::desktopPin, "Unpin from Desktop", "pin.slash")
                                    : entry(TileAction::desktopPin, "Pin to Desktop", "pin");
    // Without desktop pinning the entry stays in its place but cannot be chosen.
    desktop.enabled = inputs.desktopPinned.has_value();
    menu.push_back(desktop);
    menu.push_back(entry(TileAction::notchPin, state.config.showInNotch ? "Unpin from Notch" : "Pin to Notch",
                         "rectangle.topthird.inset.filled"));
    menu.push_back(divider());
    MenuEntryModel remove = entry(TileAction::deleteCard, "Delete", "trash");
    remove.destructive = true;
    menu.push_back(remove);
    return menu;
}

} // namespace

CardTileModel cardTileModel(const CardState &state, const TileInputs &inputs)
{
    CardTileModel model;
    model.name = state.config.name;
    if (state.config.source.isPush()) {
        // A push card without a tracker id falls through and gets the full tile.
        model.agentTrackerId = state.config.source.aiAgentTrackerId();
        if (model.agentTrackerId)
            return model;
    }
    model.staleBanner = staleBanner(state).visible;
    model.repairBanner = fileAccessRepair(state).visible;
    model.cloud = cloudButton(state, inputs);
    model.toolbar = toolbar(state, inputs);
    model.menu = contextMenu(state, inputs);
    return model;
}

CloudSyncToggle toggledCloudSync(const CardConfig &config)
{
    // Starts as an unchanged copy with no upload; only the branches below change it.
    CloudSyncToggle toggle { config, false };
    if (config.remoteCardId) {
        // The card stays in the cloud workspace; only the link goes.
        toggle.config.remoteCardId.reset();
        // Unlinking never asks for an upload.
        return toggle;
    }
    // With no push identifier the remote id stays empty, but upload is still set on this path.
    if (const std::string *identifier = config.source.pushIdentifier())
        toggle.config.remoteCardId = *identifier;
    toggle.upload = true;
    return toggle;
}

CardConfig toggledNotchPin(const CardConfig &config)
{
    // Works on a copy, so the caller decides whether to store the inverted flag.
    CardConfig copy = config;
    copy.showInNotch = !copy.showInNotch;
    return copy;
}

} // namespace quillpane
