#pragma once
// What each tab of the settings window shows, made from the program's shared objects.
#include "ui/settings/SettingsView.h"

namespace quillpane {

class AIAgentManager;
class ClaudeHookInstaller;
class Clipboard;
class Clock;
class FilePicker;
class GeminiHookInstaller;
class GlobalShortcuts;
class LocalPushServer;
class Scheduler;
class SettingsManager;
class ThemeManager;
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
    FilePicker *picker = nullptr;
    // The pages this folder does not make itself.
    SettingsView::PageMaker account = {};
    SettingsView::PageMaker cards = {};
};

SettingsView::Pages settingsPages(const SettingsPageServices &services);

} // namespace quillpane
