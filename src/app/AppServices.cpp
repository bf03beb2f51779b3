#include "app/AppServices.h"

#include "actions/ActionExecutor.h"
#include "actions/ActionTokenManager.h"
#include "agents/AIAgentManager.h"
#include "agents/ClaudeHookInstaller.h"
#include "agents/GeminiHookInstaller.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/DropDownFrame.h"
#include "app/NotchPanelForwarder.h"
#include "app/KeyboardShortcutManager.h"
#include "app/PluginManager.h"
#include "app/QuillpaneApp.h"
#include "app/SingleInstance.h"
#include "app/StartupSummary.h"
#include "app/StatusBarManager.h"
#include "app/UpdateResultPresenter.h"
#include "app/UpdaterManager.h"
#include "agents/CheckpointManager.h"
#include "cloud/APIClient.h"
#include "cloud/AccountController.h"
#include "cloud/CardManagerSyncStore.h"
#include "cloud/CardSyncUploader.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/RemotePushManager.h"
#include "cloud/SupabaseRealtimeManager.h"
#include "engine/CardManager.h"
#include "cloud/realtime/WebSocketRealtimeClient.h"
#include "engine/SettingsKeys.h"
#include "platform/RunLater.h"
#include "engine/CardPullEngine.h"
#include "engine/CardStateCache.h"
#include "engine/FileBookmarkManager.h"
#include "engine/SettingsManager.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/ConsoleLog.h"
#include "platform/AppNotificationCenter.h"
#include "platform/AppPaths.h"
#include "platform/FreedMemoryTrimmer.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/QtTimerScheduler.h"
#include "model/SystemClock.h"
#include "platform/WidgetReloader.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/DialogFilePicker.h"
#include "platform/linux/FreedesktopNotificationService.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/LibsecretStore.h"
#include "platform/linux/PortalHotKeyBackend.h"
#include "platform/linux/SystemClipboard.h"
#include "platform/linux/TaskbarDockPolicy.h"
#include "platform/linux/UnavailableRemotePushRegistrar.h"
#include "platform/linux/X11HotKeyBackend.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/HTTPPushServer.h"
#include "push/LocalPushServer.h"
#include "push/MCPHandler.h"
#include "cloud/ScriptTokenManager.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/ProcessRun.h"
#include "sources/ScriptExecutor.h"
#include "sources/SecureURLSession.h"
#include "ui/actions/ExecutorActionRunner.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/items/ImageLoader.h"
#include "ui/items/SecondTicker.h"
#include "ui/settings/SettingsPages.h"
#include "ui/style/ThemeManager.h"
#include "ui/surfaces/DesktopWidgetManager.h"
#include "ui/surfaces/MenuBarManagerView.h"
#include "ui/surfaces/NotchPanelManager.h"
#include "ui/surfaces/QtDesktopPanelHost.h"
#include "ui/surfaces/QtNotchPanelHost.h"
#include "ui/widgets/DialogConfirmer.h"
#include "ui/widgets/LinkQuestion.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QUuid>
#include <QWidget>

namespace quillpane {

namespace {

// Pushed notifications with an "icon" carry a PNG of that symbol from our own catalogue.
std::optional<QString> writeNotificationSymbolImage(const QString &symbol)
{
    const std::string name = symbol.toStdString();
    if (!SymbolCatalog::contains(name))
        return std::nullopt;
    const QImage image = SymbolCatalog::image(name, 64, QApplication::palette().color(QPalette::WindowText));
    if (image.isNull())
        return std::nullopt;
    const QString path = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
    if (!image.save(path, "PNG")) {
        printLine("NotificationService: Failed to create attachment - cannot write " + path.toStdString());
        return std::nullopt;
    }
    return path;
}

} // namespace

AppServices::AppServices(QObject *parent)
    : QObject(parent)
{
    buildPlatform();
    // A first start stores a dozen defaults and the default cards while the graph is built;
    // written as one file at the end, not once each, they keep the push server's start early.
    m_standardDefaults->holdWrites();
    buildEngine();
    buildActions();
    buildPush();
    buildInterface();
    m_standardDefaults->releaseWrites();
}

AppServices::~AppServices()
{
    // The push server's thread hands work to the main thread: it stops before anything it
    // reaches is torn down.
    if (m_pushServer)
        m_pushServer->stop();
    // The views and the tray go first: they watch the engine, which must outlive them.
    m_delegate.reset();
    m_shortcutManager.reset();
    m_updateResults.reset();
    if (m_desktopHost)
        m_desktopHost->setTrayIconGeometry({});
    m_statusBar.reset();
    m_app.reset();
    m_syncStore.reset();
    m_account.reset();
    // The notification service outlives the manager it hands clicks to.
    m_notifications->setRemoteNotificationHandler(nullptr);
    m_notifications->setUrlOpener(nullptr);
    m_urlOpener->setAsk({});
    m_pullEngine->setAgentRefresher(nullptr);
    m_agents.reset();
}

void AppServices::buildPlatform()
{
    FreedMemoryTrimmer::returnLargeBlocksWhenFreed();
    // Each defaults domain is one object: every file-backed instance rewrites its whole file.
    m_standardDefaults = std::make_unique<JsonFileUserDefaults>(JsonFileUserDefaults::standardPath());
    // The app group holds only the widget snapshot, rewritten while pushes arrive: off the main thread.
    m_appGroupDefaults = std::make_unique<JsonFileUserDefaults>(
        JsonFileUserDefaults::suitePath(CardManager::kAppGroupId), JsonFileUserDefaults::Writes::inBackground);
    m_secrets = std::make_unique<LibsecretStore>();
    m_scheduler = std::make_unique<QtTimerScheduler>();
    m_clock = std::make_unique<SystemClock>();
    m_notificationCenter = std::make_unique<AppNotificationCenter>();
    m_notifications =
        std::make_unique<FreedesktopNotificationService>(QDBusConnection::sessionBus(), *m_notificationCenter);
    m_notifications->setSymbolImageWriter(writeNotificationSymbolImage);
    m_urlOpener = std::make_unique<DesktopUrlOpener>();
    // A notification's link follows the same rule as every other link.
    m_notifications->setUrlOpener(m_urlOpener.get());
    m_remotePushRegistrar = std::make_unique<UnavailableRemotePushRegistrar>();
    // Settings act on the shortcuts, dock policy and login item at every assignment.
    // X11 grabs keys for any program; elsewhere (Wayland) only the desktop portal can.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_hotKeys = std::make_unique<X11HotKeyBackend>();
    else
        m_hotKeys = std::make_unique<PortalHotKeyBackend>(QDBusConnection::sessionBus());
    m_globalShortcuts = std::make_unique<KeyboardShortcuts>(*m_standardDefaults, m_hotKeys.get());
    m_dockPolicy = std::make_unique<TaskbarDockPolicy>();
    m_loginItem = std::make_unique<XdgAutostartLoginItem>(QCoreApplication::applicationFilePath());
    m_notchPanel = std::make_unique<NotchPanelForwarder>();
    m_filePicker = std::make_unique<DialogFilePicker>();
    m_clipboard = std::make_unique<SystemClipboard>();
    m_widgetReloader = std::make_unique<WidgetReloader>();
}

void AppServices::buildEngine()
{
    // The cloud client reads the account from settings, which ask it whether the session
    // holds: it is built first and reaches settings only when called.
    m_cloudSession = std::make_unique<SecureURLSession>(APIClient::sessionOptions());
    m_apiClient = std::make_unique<APIClient>(APIClient::Services {
        .session = *m_cloudSession,
        .baseURL = CloudEndpoints::apiBaseURL().value_or(QUrl()),
        .accountToken = [this] { return m_settings->apiToken(); },
        .clearAccount = [this] { m_settings->clearSession(); },
        .clearTokenCaches =
            [this] {
                m_actionTokens->clearCache();
                m_scriptTokens->clearCache();
            },
    });
    m_syncUploader = std::make_unique<CardSyncUploader>(*m_apiClient);
    m_settings = std::make_unique<SettingsManager>(SettingsManager::Services {
        .defaults = *m_standardDefaults,
        .secrets = *m_secrets,
        .loginItem = *m_loginItem,
        .shortcuts = *m_globalShortcuts,
        .dock = *m_dockPolicy,
        .notchPanel = *m_notchPanel,
        .sessionValidator = *m_apiClient,
    });
    m_session = std::make_unique<SecureURLSession>();
    m_oauth2 = std::make_unique<OAuth2TokenManager>(*m_session, *m_secrets, *m_clock);
    SettingsManager *account = m_settings.get();
    m_scriptTokens = std::make_unique<ScriptTokenManager>(CloudTokenManager::Services {
        .session = *m_session,
        .clock = *m_clock,
        .accountToken = [account] { return account->apiToken(); },
        .baseURL = CloudEndpoints::apiBaseURL(),
    });
    // File cards re-select their file through the desktop's file dialog.
    m_bookmarks = std::make_unique<FileBookmarkManager>(m_filePicker.get());

    m_stateCache = std::make_unique<CardStateCache>(*m_scheduler);
    m_widgetSnapshot = std::make_unique<WidgetSnapshotWriter>(m_appGroupDefaults.get(), *m_widgetReloader, *m_scheduler);
    m_checkpoints = std::make_unique<CheckpointManager>(*m_clock);
    // Scripts see the weather location the settings hold at each run.
    SettingsManager *weather = m_settings.get();
    m_scripts = std::make_unique<ScriptExecutor>([weather] { return weather->weatherLocation(); });
    m_pullEngine = std::make_unique<CardPullEngine>(CardPullEngine::Services {
        .scheduler = *m_scheduler,
        .clock = *m_clock,
        .defaults = *m_standardDefaults,
        .session = *m_session,
        .oauth2 = *m_oauth2,
        .bookmarks = *m_bookmarks,
        .scriptTokens = *m_scriptTokens,
        .scripts = *m_scripts,
    });
    SettingsManager *settings = m_settings.get();
    m_cards = std::make_unique<CardManager>(CardManager::Services {
        .defaults = *m_standardDefaults,
        .secrets = *m_secrets,
        .stateCache = *m_stateCache,
        .widgetSnapshot = *m_widgetSnapshot,
        .pullWork = *m_pullEngine,
        .scheduler = *m_scheduler,
        .clock = *m_clock,
        .persistCardState = [settings] { return settings->persistCardState(); },
        .cloudPusher = m_apiClient.get(),
        .isLoggedIn = [settings] { return settings->isLoggedIn(); },
    });
    // Built at launch rather than on first use: nothing else would create it before a view opens.
    CheckpointManager *checkpoints = m_checkpoints.get();
    m_agents = std::make_unique<AIAgentManager>(AIAgentManager::Services {
        .defaults = *m_standardDefaults,
        .cards = *m_cards,
        .scheduler = *m_scheduler,
        .clock = *m_clock,
        // A new session's checkpoint is taken in the background; its outcome is not awaited.
        .requestCheckpoint = [checkpoints](const std::string &name,
                                           const std::string &path) { checkpoints->createCheckpoint(name, path); },
    });
    m_pullEngine->setAgentRefresher(m_agents.get());
}

void AppServices::buildActions()
{
    SettingsManager *settings = m_settings.get();
    m_actionTokens = std::make_unique<ActionTokenManager>(CloudTokenManager::Services {
        .session = *m_session,
        .clock = *m_clock,
        .accountToken = [settings] { return settings->apiToken(); },
        .baseURL = CloudEndpoints::apiBaseURL(),
    });
    CardManager *cards = m_cards.get();
    FreedesktopNotificationService *notifications = m_notifications.get();
    m_actionExecutor = std::make_unique<ActionExecutor>(ActionExecutor::Services {
        .session = *m_session,
        .oauth2 = *m_oauth2,
        .actionTokens = *m_actionTokens,
        .refreshCard = [cards](const Uuid &cardId,
                               std::function<void()> done) { cards->refreshCard(cardId, std::move(done)); },
        .sendNotification =
            [notifications](const PushNotification &notification, std::function<void()> done) {
                notifications->post(notification);
                done();
            },
    });
    m_actionRunner = std::make_unique<ExecutorActionRunner>(*m_actionExecutor);
}

void AppServices::buildPush()
{
    m_pushTarget = std::make_unique<CardManagerPushTarget>(*m_cards);
    m_claudeSessions = std::make_unique<ClaudeCodeSessionStore>();
    m_geminiSessions = std::make_unique<GeminiSessionStore>();
    m_pushServer = std::make_unique<LocalPushServer>(LocalPushServer::Services {
        .defaults = *m_standardDefaults,
        .cards = *m_pushTarget,
        .notifications = m_notifications.get(),
        .claudeSessions = *m_claudeSessions,
        .geminiSessions = *m_geminiSessions,
        .clock = *m_clock,
    });
    m_mcpHandler = std::make_unique<MCPHandler>(*m_pushTarget, m_notifications.get());
    // list_cards may carry every value of every card: laid out off the main thread, and told
    // to come back later when the answers waiting to be sent leave no room for as long as a
    // request may take.
    m_mcpHandler->useWorker();
    m_mcpHandler->setRoomWait(m_scheduler.get(), HTTPPushServer::kDefaultRequestTimeout);
    m_pushServer->setMCPHandler(m_mcpHandler.get());
    // Remote notifications take the local push road (never marked as from the cloud).
    m_remotePush = std::make_unique<RemotePushManager>(*m_standardDefaults, *m_secrets, *m_pushTarget,
                                                       *m_remotePushRegistrar);
    m_notifications->setRemoteNotificationHandler(m_remotePush.get());

    // Built at launch rather than when a settings view first asks: they follow the server's
    // port from the start, so installed hooks never keep posting to an old one.
    const AgentHookInstaller::Services hookServices { .cards = *m_cards, .pushServer = *m_pushServer };
    m_claudeHooks = std::make_unique<ClaudeHookInstaller>(hookServices);
    m_geminiHooks = std::make_unique<GeminiHookInstaller>(hookServices);
    // Cloud rows take the push road marked as from the cloud; their notifications go to the desktop.
    SettingsManager *account = m_settings.get();
    APIClient *api = m_apiClient.get();
    m_realtime = std::make_unique<SupabaseRealtimeManager>(
        *m_pushTarget, *m_notifications,
        SupabaseRealtimeManager::Connection {
            .accountToken = [account] { return account->apiToken(); },
            .workspaceId = [account] { return account->currentWorkspaceId(); },
            .fetchToken = [api](APIClient::Done<RealtimeToken> done) { api->fetchRealtimeToken(std::move(done)); },
            .makeClient = WebSocketRealtimeClient::factory(*m_scheduler),
            .scheduler = m_scheduler.get(),
            .clock = m_clock.get(),
        });
}

void AppServices::buildInterface()
{
    m_confirmer = std::make_unique<DialogConfirmer>();
    askThrough(*m_urlOpener, *m_confirmer);
    SecureURLSession::Options pictures;
    pictures.maxResponseBytes = 16 * 1024 * 1024;
    m_imageSession = std::make_unique<SecureURLSession>(pictures);
    m_imageLoader = std::make_unique<ImageLoader>(*m_imageSession);
    m_ticker = std::make_unique<SecondTicker>();
    m_updater = std::make_unique<UpdaterManager>(UpdaterManager::builtInFeedURL(),
                                                 QStringLiteral(QUILLPANE_VERSION), *m_session);
    m_plugins = std::make_unique<PluginManager>();
    m_theme = std::make_unique<ThemeManager>(*m_standardDefaults);
    m_theme->followDesktopPortal(QDBusConnection::sessionBus());
    buildSurfaces();

    m_app = std::make_unique<QuillpaneApp>(
        QuillpaneApp::Services {
            .cards = *m_cards,
            .settings = *m_settings,
            .updater = *m_updater,
            .notifications = *m_notificationCenter,
            .pull = ContentView::PullActions::on(*m_cards),
            .desktopPins = m_desktopPanels.get(),
            .uploader = m_syncUploader.get(),
            .actions = actionServices(),
            .items = itemViewServices(),
            .openMenuBarItems = [this](QWidget *window) { openMenuBarItems(window); },
            .oauth2 = m_oauth2.get(),
            .files = m_filePicker.get(),
            .session = m_session.get(),
            .enforceHTTPS = m_session->enforceHTTPS(),
            .pushServer = m_pushServer.get(),
            .bookmarks = m_bookmarks.get(),
            .secrets = m_secrets.get(),
        },
        QuillpaneApp::Hooks {});
    m_theme->applyTo(m_app->mainWindow());
    ThemeManager *theme = m_theme.get();
    m_app->setSettingsWindowMade([theme](QWidget *window) { theme->applyTo(window); });

    // Without a tray host the main window is an ordinary window, out of the dock policy's hands.
    QWidget *mainWindow = m_app->mainWindow();
    TaskbarDockPolicy *dock = m_dockPolicy.get();
    m_account = std::make_unique<AccountController>(AccountController::Services { *m_apiClient, *m_settings, *m_cards });
    m_syncStore = std::make_unique<CardManagerSyncStore>(*m_cards);
    m_app->setSettingsPages(settingsPages({
        .settings = *m_settings,
        .theme = *m_theme,
        .shortcuts = *m_globalShortcuts,
        .server = *m_pushServer,
        .claudeHooks = *m_claudeHooks,
        .geminiHooks = *m_geminiHooks,
        .agents = *m_agents,
        .clipboard = *m_clipboard,
        .scheduler = *m_scheduler,
        .clock = *m_clock,
        .opener = m_urlOpener.get(),
        .checkpoints = m_checkpoints.get(),
        .picker = m_filePicker.get(),
        .account = m_account.get(),
        .cardStore = m_cards.get(),
        .api = m_apiClient.get(),
        .syncStore = m_syncStore.get(),
        .realtime = m_realtime.get(),
        .defaults = m_standardDefaults.get(),
        .cards = m_app->cardsPage(),
    }));
    m_statusBar = std::make_unique<StatusBarManager>(StatusBarManager::Services {
        .cards = *m_cards,
        .settings = *m_settings,
        .updater = *m_updater,
        .notifications = *m_notificationCenter,
        .isTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
        .windowOnlyChanged = [dock, mainWindow](bool windowOnly) { dock->setWindow(windowOnly ? nullptr : mainWindow); },
    });
    m_statusBar->setupWindow(m_app->mainWindow());
    StatusBarManager *statusBar = m_statusBar.get();
    // New desktop panels keep clear of the tray icon.
    m_desktopHost->setTrayIconGeometry([statusBar] { return statusBar->trayIconGeometry(); });
    QuillpaneApp::Hooks appHooks;
    appHooks.isWindowVisible = [statusBar] { return statusBar->isWindowVisible(); };
    appHooks.showOrToggleMainWindow = [statusBar] { statusBar->showOrToggleMainWindow(); };
    appHooks.hideWindow = [statusBar] { statusBar->hideMainWindow(); };
    appHooks.hideWindowThenOpenSettings = [statusBar] { statusBar->hideWindowThenOpenSettings(); };
    m_app->setHooks(appHooks);
    QuillpaneApp *app = m_app.get();
    m_updateResults = std::make_unique<UpdateResultPresenter>(*m_updater, *m_urlOpener, [app] { return app->dialogParent(); });
    m_filePicker->setDialogParent([app] { return app->dialogParent(); });

    DesktopWidgetManager *desktop = m_desktopPanels.get();
    KeyboardShortcutManager::Actions actions {
        .toggleMainWindow = [statusBar] { statusBar->showOrToggleMainWindow(); },
        .hasOpenPanels = [desktop] { return desktop->anyPanelOpen(); },
        .closeAllPanels = [desktop] { desktop->closeAllPanels(); },
        .restorePanels = [desktop] { desktop->restorePanels(); },
    };
    m_shortcutManager = std::make_unique<KeyboardShortcutManager>(*m_globalShortcuts, *m_standardDefaults, actions);
    m_toggleFloatingPanels = [actions] { KeyboardShortcutManager::toggleFloatingPanels(actions); };

    m_dockPolicy->setWindow(m_app->mainWindow());
    AppDelegate::Hooks hooks;
    hooks.hasWindow = [statusBar] { return statusBar->window() != nullptr; };
    hooks.setupWindow = [statusBar](QWidget *window) { statusBar->setupWindow(window); };
    hooks.showOrToggleMainWindow = [statusBar] { statusBar->showOrToggleMainWindow(); };
    hooks.enableMainWindowShortcut = [shortcuts = m_globalShortcuts.get()] {
        shortcuts->setEnabled(shortcuts::kToggleMainWindow, true);
    };
    SupabaseRealtimeManager *realtime = m_realtime.get();
    JsonFileUserDefaults *standard = m_standardDefaults.get();
    hooks.realtimeEnabled = [standard] { return standard->boolValue(settingskeys::kSupabaseRealtimeEnabled); };
    hooks.connectRealtime = [realtime] { realtime->connect(); };
    // Headless the panels would open where nobody sees them; their stored list waits for a display.
    if (!headless()) {
        hooks.restorePanels = [desktop] { desktop->restorePanels(); };
        hooks.startNotchPanel = [notch = m_notch.get()] { notch->start(); };
    }
    m_delegate = std::make_unique<AppDelegate>(*m_settings, *m_pushServer, *m_plugins, *m_notifications, *m_dockPolicy,
                                               *m_remotePush, hooks);
}

ActionServices AppServices::actionServices() const
{
    return { .runner = m_actionRunner.get(), .scheduler = m_scheduler.get() };
}

ItemViewServices AppServices::itemViewServices() const
{
    return { .images = m_imageLoader.get(),
             .opener = m_urlOpener.get(),
             .confirmer = m_confirmer.get(),
             .clipboard = m_clipboard.get(),
             .clock = m_clock.get(),
             .scheduler = m_scheduler.get(),
             .ticker = m_ticker.get() };
}

void AppServices::buildSurfaces()
{
    ThemeManager *theme = m_theme.get();
    CardManager *cards = m_cards.get();
    const auto cardStates = [cards]() -> const std::vector<CardState> & { return cards->cardStates(); };
    m_desktopHost = std::make_unique<QtDesktopPanelHost>(actionServices(), itemViewServices(),
                                                         [theme](QWidget *window) { theme->applyTo(window); },
                                                         &DropDownFrame::compositingActive);
    m_desktopPanels = std::make_unique<DesktopWidgetManager>(DesktopWidgetManager::Services {
        .host = *m_desktopHost,
        .defaults = *m_standardDefaults,
        .scheduler = *m_scheduler,
        .cardStates = cardStates,
        .refreshCard = [cards = m_cards.get()](const Uuid &cardId) { cards->refreshCard(cardId); },
    });
    m_desktopHost->setManager(m_desktopPanels.get());
    DesktopWidgetManager *desktop = m_desktopPanels.get();
    connect(cards, &CardManager::cardStatesChanged, this, [desktop, cards] { desktop->refreshPanels(cards->cardStates()); });
    connect(theme, &ThemeManager::appearanceModeChanged, this, [desktop] { desktop->applyAppearance(); });

    AIAgentManager *agents = m_agents.get();
    SystemClock *clock = m_clock.get();
    m_notchHost = std::make_unique<QtNotchPanelHost>(QtNotchPanelHost::Services {
        .cardStates = cardStates,
        .agentMetrics = [agents]() -> const std::map<std::string, AgentMetrics> & { return agents->agentMetrics(); },
        .now = [clock] { return AgentTime(clock->now()); },
        .items = itemViewServices(),
        .compositingActive = &DropDownFrame::compositingActive,
    });
    m_notch = std::make_unique<NotchPanelManager>(NotchPanelManager::Services {
        .host = *m_notchHost, .clock = *m_clock, .scheduler = *m_scheduler, .log = {} });
    m_notchHost->setManager(m_notch.get());
    // Headless the strip would open where nobody sees it; the setting waits for a display.
    if (!headless())
        m_notchPanel->setTarget(m_notch.get());
    QtNotchPanelHost *notchHost = m_notchHost.get();
    connect(cards, &CardManager::cardStatesChanged, notchHost, [notchHost] { notchHost->contentChanged(); });
    connect(agents, &AIAgentManager::agentMetricsChanged, notchHost, [notchHost] { notchHost->contentChanged(); });
}

void AppServices::openMenuBarItems(QWidget *window)
{
    CardManager *cards = m_cards.get();
    auto *sheet = new MenuBarManagerView(
        MenuBarManagerView::Services {
            .cardStates = [cards]() -> const std::vector<CardState> & { return cards->cardStates(); },
            .updateCard = [cards](const CardConfig &config) { cards->updateCard(config); },
            .locale = {},
        },
        window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(cards, &CardManager::cardStatesChanged, sheet, [sheet] { sheet->cardStatesChanged(); });
    m_theme->applyTo(sheet);
    sheet->open();
}

void AppServices::start()
{
    m_updater->startAutomaticChecks();
    runLater(this, [this] {
        m_delegate->runStartupSequence();
        // Queued behind the launch tasks, so it tells what the push server actually opened.
        runLater(this, [this] {
            StartupSummary summary = StartupSummary::of(*m_pushServer, QCoreApplication::applicationPid(),
                                                        AppPaths::defaultsFile().toStdString());
            summary.headless = headless();
            summary.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
            summary.trayWaitSeconds = StatusBarManager::kTrayGraceMs / 1000;
            printLine(summary.line());
        });
    });
    // Headless there is no tray to wait for and no window to fall back to: the start line says
    // how to reach the program instead.
    if (!headless())
        runLater(this, [this] { m_statusBar->followTrayHost(); });
}

bool AppServices::headless()
{
    return isHeadlessPlatform(QGuiApplication::platformName());
}

void AppServices::handleRequest(const QString &request)
{
    // Headless nothing could be seen: the windows stay unmade.
    if (headless())
        return;
    // A plain second launch shows the window rather than toggling it, so starting the program
    // again never hides what the user asked to see.
    if (request == QLatin1String(SingleInstance::kToggleMainWindow))
        m_delegate->applicationShouldHandleReopen();
    else if (request == QLatin1String(SingleInstance::kToggleFloatingPanels))
        m_toggleFloatingPanels();
    else
        m_statusBar->showMainWindow();
}

void AppServices::prepareForQuit()
{
    if (m_quitPrepared)
        return;
    m_quitPrepared = true;
    // What must be kept goes first: the push server stops answering and applies the pushes it
    // answered that still wait, and the cards' states are written, before anything that may
    // take its time.
    m_delegate->applicationWillTerminate();
    m_cards->prepareForQuit();
    // Scripts still running are asked to stop, then killed: none outlives the program, and
    // none is left for Qt to kill with a warning.
    ProcessRun::stopAll();
}

} // namespace quillpane
