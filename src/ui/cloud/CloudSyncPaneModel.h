#pragma once

// What the cloud sync pane shows and does, worked out without widgets: the status badge, the
// switch, the sign-in notice and the status rows; and the log lines and call that a switch
// change or the pane coming on screen lead to.

#include "ui/style/CardColors.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CloudSyncPaneInputs
{
    bool isEnabled = false;
    bool isLoggedIn = false;
    bool isConnected = false;
    bool isConnecting = false;
    std::optional<std::string> connectionError;
};

struct CloudSyncPaneModel
{
    // The badge shows while the switch is on: green "Connected", else orange "Connecting..."
    // (also when failed or signed out).
    bool showBadge = false;
    SystemColor badgeColor = SystemColor::orange;
    std::string badgeText;
    bool switchEnabled = false;
    bool showSignInNotice = false;
    bool showListening = false;
    bool showConnectingRow = false;
    // Shown as it stands, whatever the switch says.
    std::optional<std::string> errorText;

    static CloudSyncPaneModel make(const CloudSyncPaneInputs &in);
    bool operator==(const CloudSyncPaneModel &) const = default;
};

struct CloudSyncPaneReaction
{
    enum class Call { none, connect, disconnect, switchOff };
    std::vector<std::string> logLines;
    Call call = Call::none;

    bool operator==(const CloudSyncPaneReaction &) const = default;
};

// The switch changed to `enabled` (not the pane's first showing). Switching on while signed
// out turns the switch back off, which is itself a change.
CloudSyncPaneReaction onSwitchChange(bool enabled, bool isLoggedIn);
// The pane came on screen: it connects a channel that is switched on but idle.
CloudSyncPaneReaction onPaneAppear(const CloudSyncPaneInputs &in);

} // namespace quillpane
