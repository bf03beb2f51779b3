/*
 * Derives the cloud sync pane's display flags from five inputs. It also decides what a switch
 * change or the pane appearing should do, returning log lines and a call instead of acting, so the
 * view carries them out.
 */
#include "ui/cloud/CloudSyncPaneModel.h"

namespace quillpane {

namespace {

const std::string kLog = "SupabaseRealtime: ";

std::string flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

CloudSyncPaneModel CloudSyncPaneModel::make(const CloudSyncPaneInputs &in)
{
    CloudSyncPaneModel m;
    m.showBadge = in.isEnabled;
    // Only isConnected chooses between green "Connected" and orange "Connecting...", whatever
    // isConnecting says.
    m.badgeColor = in.isConnected ? SystemColor::green : SystemColor::orange;
    m.badgeText = in.isConnected ? "Connected" : "Connecting...";
    m.switchEnabled = in.isLoggedIn;
    m.showSignInNotice = !in.isLoggedIn;
    m.showListening = in.isEnabled && in.isConnected;
    m.showConnectingRow = in.isEnabled && in.isConnecting;
    m.errorText = in.connectionError;
    return m;
}

CloudSyncPaneReaction onSwitchChange(bool enabled, bool isLoggedIn)
{
    CloudSyncPaneReaction r;
    r.logLines.push_back(kLog + "onChange triggered, enabled=" + flag(enabled));
    // Switching on while signed out logs one line and asks for the switch to go off. Switching on
    // while signed in logs two lines and asks to connect.
    if (enabled && !isLoggedIn) {
        r.call = CloudSyncPaneReaction::Call::switchOff;
    } else if (enabled) {
        r.logLines.push_back(kLog + "onChange calling connect()");
        r.call = CloudSyncPaneReaction::Call::connect;
    } else {
        r.logLines.push_back(kLog + "onChange calling disconnect()");
        r.call = CloudSyncPaneReaction::Call::disconnect;
    }
    return r;
}

CloudSyncPaneReaction onPaneAppear(const CloudSyncPaneInputs &in)
{
    CloudSyncPaneReaction r;
    r.logLines.push_back(kLog + "onAppear, isEnabled=" + flag(in.isEnabled) + ", isConnected=" + flag(in.isConnected));
    // Connects only when switched on, signed in, and neither connected nor connecting, so
    // reopening the pane during a connect does nothing.
    if (in.isEnabled && in.isLoggedIn && !in.isConnected && !in.isConnecting) {
        r.logLines.push_back(kLog + "onAppear calling connect()");
        r.call = CloudSyncPaneReaction::Call::connect;
    }
    return r;
}

} // namespace quillpane
