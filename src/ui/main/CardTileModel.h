#pragma once

// What a card tile shows around its content, worked out without widgets: the header's
// badge and cloud button, the banners, the hover toolbar's buttons and the context menu.

#include "model/CardState.h"
#include "ui/style/CardColors.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct TileInputs
{
    // Which of the creator's optional callbacks were given.
    bool hasEdit = false;
    bool hasToggleMenuBar = false;
    bool hasHide = false;
    bool isLoggedIn = false;
    // Whether the card is pinned to the desktop; none while no desktop pinning is available.
    std::optional<bool> desktopPinned;
    // Why the card's last upload to the cloud failed, while sync stays on.
    std::optional<std::string> syncFailure;
};

struct CloudButtonModel
{
    bool visible = false; // push cards of a signed-in user
    bool synced = false; // the card has a remote card id
    std::string symbol;
    SystemColor tint = SystemColor::secondary;
    std::string tooltip;

    bool operator==(const CloudButtonModel &) const = default;
};

enum class TileAction { refresh, edit, toggleMenuBar, hide, desktopPin, notchPin, deleteCard };

struct ToolbarButtonModel
{
    TileAction action = TileAction::deleteCard;
    std::string symbol;
    SystemColor tint = SystemColor::secondary;
    bool spinning = false;
    // Empty: the icon button's own tooltip stays.
    std::string tooltip;

    bool operator==(const ToolbarButtonModel &) const = default;
};

struct MenuEntryModel
{
    bool divider = false;
    TileAction action = TileAction::refresh; // unused for a divider
    std::string text;
    std::string symbol;
    bool destructive = false;
    bool enabled = true;

    bool operator==(const MenuEntryModel &) const = default;
};

struct CardTileModel
{
    // An AI-agent card shows the agent's face instead of a tile: nothing below applies.
    std::optional<std::string> agentTrackerId;

    std::string name;
    bool staleBanner = false; // stale with a current error
    bool repairBanner = false; // a file card whose access to its file was lost
    CloudButtonModel cloud;
    std::vector<ToolbarButtonModel> toolbar;
    std::vector<MenuEntryModel> menu;

    bool operator==(const CardTileModel &) const = default;
};

CardTileModel cardTileModel(const CardState &state, const TileInputs &inputs);

// The configuration after a click on the cloud button: a synced card loses its remote id; an
// unsynced card gets its push identifier (nothing for a pull card), and should be uploaded.
struct CloudSyncToggle
{
    CardConfig config;
    bool upload = false;
};
CloudSyncToggle toggledCloudSync(const CardConfig &config);

// The configuration with its notch pin inverted.
CardConfig toggledNotchPin(const CardConfig &config);

} // namespace quillpane
