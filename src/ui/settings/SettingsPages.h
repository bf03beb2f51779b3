#pragma once
// What each tab of the settings window shows, made from the program's shared objects.
#include "ui/settings/SettingsView.h"

namespace quillpane {

class AIAgentManager;
class APIClient;
class AccountController;
class CardManager;
class ClaudeHookInstaller;
class CheckpointManager;
class Clipboard;
class Clock;
class FilePicker;
class GeminiHookInstaller;
class GlobalShortcuts;
class LocalPushServer;
class RealtimeConnectionControl;
class Scheduler;
class SettingsManager;
class SyncCardStore;
class ThemeManager;
class UserDefaults;
class UrlOpener;

// Borrowed; each outlives the settings window.
struct SettingsPageServices
{
    SettingsManager &settings;
    ThemeManager &theme;
    GlobalShortcuts &shortcuts;
    LocalPushServer &server;
    ClaudeHookInstaller &claudeHooks;
    GeminiHookInstaller &geminiHooks;
    AIAgentManager &agents;
    Clipboard &clipboard;
    Scheduler &scheduler;
    const Clock &clock;
    UrlOpener *opener = nullptr;
    // The agent cards' checkpoint sections; none without it.
    CheckpointManager *checkpoints = nullptr;
    FilePicker *picker = nullptr;
    // The Account tab, shown when all of these are given.
    AccountController *account = nullptr;
    CardManager *cardStore = nullptr;
    APIClient *api = nullptr;
    SyncCardStore *syncStore = nullptr;
    RealtimeConnectionControl *realtime = nullptr;
    UserDefaults *defaults = nullptr;
    // The Cards tab's page, made elsewhere.
    SettingsView::PageMaker cards = {};
};

SettingsView::Pages settingsPages(const SettingsPageServices &services);

} // namespace quillpane
