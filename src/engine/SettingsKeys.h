#pragma once

// The user defaults keys of the user's settings, in one table: SettingsManager, the local push
// server, the realtime switch and the remote push switch read and write them under these names.
// The stored files depend on the texts; never change one.

namespace quillpane::settingskeys {

// The cloud account.
inline constexpr const char *kEmail = "userEmail";
inline constexpr const char *kUserId = "userId";
inline constexpr const char *kUserName = "userName";
inline constexpr const char *kCurrentWorkspaceId = "currentWorkspaceId";
inline constexpr const char *kCurrentWorkspaceName = "currentWorkspaceName";
inline constexpr const char *kHasPromptedForSync = "hasPromptedForSync";

// General.
inline constexpr const char *kLaunchAtLogin = "launchAtLogin";
inline constexpr const char *kDefaultRefreshInterval = "defaultRefreshInterval";
inline constexpr const char *kGlobalShortcutEnabled = "globalShortcutEnabled";
inline constexpr const char *kPersistCardState = "persistCardState";
inline constexpr const char *kWeatherLocation = "weatherLocation";
inline constexpr const char *kShowInDock = "showInDock";
inline constexpr const char *kHideOnClickOutside = "hideOnClickOutside";
inline constexpr const char *kFloatingPanelsShortcutEnabled = "floatingPanelsShortcutEnabled";
inline constexpr const char *kNotchPanelEnabled = "notchPanelEnabled";

// The local push server.
inline constexpr const char *kLocalPushServerEnabled = "localPushServerEnabled";
inline constexpr const char *kLocalPushHttpServerEnabled = "localPushHttpServerEnabled";
inline constexpr const char *kLocalPushHttpPort = "localPushHttpPort";
inline constexpr const char *kLocalPushUnixSocketEnabled = "localPushUnixSocketEnabled";
inline constexpr const char *kLocalPushUnixSocketPath = "localPushUnixSocketPath";
inline constexpr const char *kLocalPushFileWatcherEnabled = "localPushFileWatcherEnabled";
inline constexpr const char *kLocalPushWatchDirectory = "localPushWatchDirectory";

// The cloud's live channels.
inline constexpr const char *kSupabaseRealtimeEnabled = "supabaseRealtimeEnabled";
inline constexpr const char *kRemotePushEnabled = "remotePushEnabled";

} // namespace quillpane::settingskeys
