#pragma once

// The program's object graph. Every long-lived object is built here once, in dependency order,
// and handed its collaborators through its constructor; the members below are declared in
// that order, so they are destroyed in the reverse one.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace quillpane {

class ActionExecutor;
class ActionTokenManager;
class APIClient;
class AppDelegate;
class AIAgentManager;
class AccountController;
class CardManagerSyncStore;
class AppNotificationCenter;
class CardManager;
class CardManagerPushTarget;
class CardPullEngine;
class CardSyncUploader;
class CardStateCache;
class CheckpointManager;
class ClaudeCodeSessionStore;
class ClaudeHookInstaller;
class GeminiHookInstaller;
class GeminiSessionStore;
class FileBookmarkManager;
class OAuth2TokenManager;
class ScriptExecutor;
class ScriptTokenManager;
class SecureURLSession;
class DialogConfirmer;
class DialogFilePicker;
class DesktopUrlOpener;
class ExecutorActionRunner;
class FreedesktopNotificationService;
class ImageLoader;
class UnavailableRemotePushRegistrar;
class HotKeyBackend;
class JsonFileUserDefaults;
class KeyboardShortcutManager;
class KeyboardShortcuts;
class LibsecretStore;
class RemotePushManager;
class LocalPushServer;
class MCPHandler;
class NotchPanelForwarder;
class NotchPanelManager;
class QtNotchPanelHost;
class DesktopWidgetManager;
class QtDesktopPanelHost;
class PluginManager;
class QtTimerScheduler;
class QuillpaneApp;
class SettingsManager;
class StatusBarManager;
class SupabaseRealtimeManager;
class SystemClipboard;
class SecondTicker;
class SystemClock;
class TaskbarDockPolicy;
class ThemeManager;
class UpdaterManager;
class UpdateResultPresenter;
class WidgetReloader;
struct ActionServices;
struct ItemViewServices;
class WidgetSnapshotWriter;
class XdgAutostartLoginItem;

class AppServices : public QObject
{
    Q_OBJECT

public:
    // Builds the whole graph; nothing runs until start().
    explicit AppServices(QObject *parent = nullptr);
    ~AppServices() override;

    // Queues the launch sequence for the first turn of the event loop.
    void start();
    // A request from a later copy of the program (SingleInstance's texts).
    void handleRequest(const QString &request);
    // The program draws nowhere a user can see (Qt's offscreen platform, as tools/run picks
    // without a display).
    static bool headless();
    // Every way out runs this once, before the event loop ends.
    void prepareForQuit();

    CardManager &cards() { return *m_cards; }
    ActionExecutor &actionExecutor() { return *m_actionExecutor; }
    ActionTokenManager &actionTokens() { return *m_actionTokens; }
    SettingsManager &settings() { return *m_settings; }
    LocalPushServer &pushServer() { return *m_pushServer; }
    ClaudeHookInstaller &claudeHooks() { return *m_claudeHooks; }
    GeminiHookInstaller &geminiHooks() { return *m_geminiHooks; }
    StatusBarManager &statusBar() { return *m_statusBar; }
    QuillpaneApp &app() { return *m_app; }

private:
    void buildPlatform();
    void buildEngine();
    void buildActions();
    void buildPush();
    void buildInterface();
    void buildSurfaces();
    ActionServices actionServices() const;
    ItemViewServices itemViewServices() const;
    void openMenuBarItems(QWidget *window);

    // Platform layers.
    std::unique_ptr<JsonFileUserDefaults> m_standardDefaults;
    std::unique_ptr<JsonFileUserDefaults> m_appGroupDefaults;
    std::unique_ptr<LibsecretStore> m_secrets;
    std::unique_ptr<QtTimerScheduler> m_scheduler;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<AppNotificationCenter> m_notificationCenter;
    std::unique_ptr<FreedesktopNotificationService> m_notifications;
    std::unique_ptr<UnavailableRemotePushRegistrar> m_remotePushRegistrar;
    std::unique_ptr<HotKeyBackend> m_hotKeys; // the X11 grab, else the desktop portal
    std::unique_ptr<KeyboardShortcuts> m_globalShortcuts;
    std::unique_ptr<TaskbarDockPolicy> m_dockPolicy;
    std::unique_ptr<XdgAutostartLoginItem> m_loginItem;
    std::unique_ptr<NotchPanelForwarder> m_notchPanel; // to the notch manager, once built
    std::unique_ptr<DialogFilePicker> m_filePicker;
    std::unique_ptr<DesktopUrlOpener> m_urlOpener;
    std::unique_ptr<SystemClipboard> m_clipboard;
    std::unique_ptr<WidgetReloader> m_widgetReloader;

    // Card engine, and the cloud client that settings ask whether the session still holds.
    std::unique_ptr<SecureURLSession> m_cloudSession;
    std::unique_ptr<APIClient> m_apiClient;
    std::unique_ptr<CardSyncUploader> m_syncUploader;
    // Outlives the settings window, so a sign-in it started still ends.
    std::unique_ptr<AccountController> m_account;
    std::unique_ptr<CardManagerSyncStore> m_syncStore;
    std::unique_ptr<SettingsManager> m_settings;
    std::unique_ptr<SecureURLSession> m_session;
    std::unique_ptr<OAuth2TokenManager> m_oauth2;
    std::unique_ptr<ScriptTokenManager> m_scriptTokens;
    std::unique_ptr<FileBookmarkManager> m_bookmarks;
    std::unique_ptr<CardStateCache> m_stateCache;
    std::unique_ptr<WidgetSnapshotWriter> m_widgetSnapshot;
    std::unique_ptr<CheckpointManager> m_checkpoints;
    std::unique_ptr<ScriptExecutor> m_scripts;
    std::unique_ptr<CardPullEngine> m_pullEngine;
    std::unique_ptr<CardManager> m_cards;
    std::unique_ptr<AIAgentManager> m_agents;

    // Card actions.
    std::unique_ptr<ActionTokenManager> m_actionTokens;
    std::unique_ptr<ActionExecutor> m_actionExecutor;
    std::unique_ptr<ExecutorActionRunner> m_actionRunner;

    // Push transports.
    std::unique_ptr<CardManagerPushTarget> m_pushTarget;
    std::unique_ptr<ClaudeCodeSessionStore> m_claudeSessions;
    std::unique_ptr<GeminiSessionStore> m_geminiSessions;
    std::unique_ptr<LocalPushServer> m_pushServer;
    std::unique_ptr<MCPHandler> m_mcpHandler;
    std::unique_ptr<RemotePushManager> m_remotePush;
    std::unique_ptr<SupabaseRealtimeManager> m_realtime;

    // Agent hooks.
    std::unique_ptr<ClaudeHookInstaller> m_claudeHooks;
    std::unique_ptr<GeminiHookInstaller> m_geminiHooks;

    // Application and views.
    std::unique_ptr<DialogConfirmer> m_confirmer;
    // Pictures of card items: a session of their own, never the cards' credentials.
    std::unique_ptr<SecureURLSession> m_imageSession;
    std::unique_ptr<ImageLoader> m_imageLoader;
    std::unique_ptr<SecondTicker> m_ticker;
    std::unique_ptr<UpdaterManager> m_updater;
    std::unique_ptr<PluginManager> m_plugins;
    std::unique_ptr<ThemeManager> m_theme;
    std::unique_ptr<QtDesktopPanelHost> m_desktopHost;
    std::unique_ptr<DesktopWidgetManager> m_desktopPanels;
    std::unique_ptr<QtNotchPanelHost> m_notchHost;
    std::unique_ptr<NotchPanelManager> m_notch;
    std::unique_ptr<QuillpaneApp> m_app;
    std::unique_ptr<StatusBarManager> m_statusBar;
    std::unique_ptr<UpdateResultPresenter> m_updateResults;
    std::unique_ptr<KeyboardShortcutManager> m_shortcutManager;
    std::unique_ptr<AppDelegate> m_delegate;

    std::function<void()> m_toggleFloatingPanels;
    bool m_quitPrepared = false;
};

} // namespace quillpane
