#pragma once
// The program's windows and menu commands: the main window (handed to the tray controller,
// hidden until it shows it), the settings window, the application-wide shortcuts, and the two
// requests other parts send by name: open the settings window, export the cards to a file.
#include "ui/main/ContentView.h"
#include "ui/settings/SettingsView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace quillpane {

class CardManager;
class AddEditCardSheet;
class CardConfigView;
class FileBookmarkManager;
class LocalPushServer;
class CardSyncUploader;
class FilePicker;
class OAuth2TokenManager;
class SecretStore;
class SecureURLSession;
class DesktopPinService;
class SettingsManager;
class AppNotificationCenter;
class UpdateChecker;

class QuillpaneApp : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMainWindowWidth = 450;
    static constexpr int kMainWindowHeight = 550;
    static constexpr int kMainWindowMinHeight = 400;

    struct Hooks
    {
        std::function<bool()> isWindowVisible;
        std::function<void()> showOrToggleMainWindow;
        // Asks where to save without blocking and calls `done` with the path, or an empty one
        // when cancelled. Unset: the desktop's save dialog.
        std::function<void(const QString &suggestedName, std::function<void(const QString &path)> done)>
            chooseSavePath;
        // The footer's Hide and Settings buttons.
        std::function<void()> hideWindow;
        std::function<void()> hideWindowThenOpenSettings;
    };

    // Borrowed; they outlive the application object.
    struct Services
    {
        CardManager &cards;
        SettingsManager &settings;
        UpdateChecker &updater;
        AppNotificationCenter &notifications;
        ContentView::PullActions pull;
        DesktopPinService *desktopPins = nullptr;
        CardSyncUploader *uploader = nullptr; // must outlive queued uploads
        ActionServices actions = {}; // the runner and scheduler must outlive the window
        ItemViewServices items = {}; // each must outlive the window
        std::function<void(QWidget *window)> openMenuBarItems = {}; // the menu-bar items sheet
        // The settings window's card list needs these with items.scheduler and items.clipboard;
        // without them it stays empty.
        OAuth2TokenManager *oauth2 = nullptr;
        FilePicker *files = nullptr;
        SecureURLSession *session = nullptr; // the card editor's JSONPath tester; none: its stand-in
        bool enforceHTTPS = true; // the secure session's rule, for the card editor
        // The card editor's push addresses and its file and script panels; null: none.
        const LocalPushServer *pushServer = nullptr;
        FileBookmarkManager *bookmarks = nullptr;
        // Asked whether a keyring keeps the card editor's secrets; null: one does.
        SecretStore *secrets = nullptr;
    };

    QuillpaneApp(const Services &services, Hooks hooks, QObject *parent = nullptr);
    ~QuillpaneApp() override;

    QWidget *mainWindow() const { return m_mainWindow; }
    // The card list that fills the main window.
    // The card list, made when the main window is first shown (or a command needs it): a
    // program that stays in the tray never builds it. Null until then.
    ContentView *contentView() const { return m_contentView; }
    ContentView *ensureContentView();
    // The settings window, made at its first use: a program in the tray never pays for it.
    SettingsView *settingsWindow();
    // The pages the settings window shows (the Cards tab is the app's own) and what is done to
    // the window once made (its theme); both apply to the window made now or later.
    void setSettingsPages(SettingsView::Pages pages);
    void setSettingsWindowMade(std::function<void(QWidget *window)> made);
    // Makes the settings window's card list (the Cards tab); empty without the services it needs.
    const SettingsView::PageMaker &cardsPage() const { return m_makeCardConfigView; }
    // The settings window's card list while the Cards tab shows; null otherwise.
    CardConfigView *cardConfigView() const;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The window a dialog of the program belongs to: the visible main or settings window, so
    // the dialog opens above it (never under the always-on-top main window); null when none shows.
    QWidget *dialogParent() const;

    // The add or edit sheet over `window`, one at a time; `closed` runs once it has saved or
    // cancelled. Does nothing without the card editor's services.
    void presentCardSheet(QWidget *window, std::optional<CardConfig> card, std::function<void()> closed);
    AddEditCardSheet *cardSheet() const;

    QAction *newCardAction() const { return m_newCard; }
    QAction *undoDeleteAction() const { return m_undoDelete; }
    QAction *aboutAction() const { return m_about; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction *refreshAllAction() const { return m_refreshAll; }
    QAction *settingsAction() const { return m_openSettings; }
    QAction *quitAction() const { return m_quit; }

    void openSettingsOnNotification();
    // The user info of showSavePanelNotification: "data" (bytes) and "filename" (text).
    void exportCardsWithSavePanel(const QVariantMap &userInfo);
    void handleOpenCardNotification(const QVariantMap &userInfo);

    // Writes the export (owner-only, replacing an existing file) and returns the user info of
    // savePanelResultNotification.
    static QVariantMap writeExport(const QString &path, const QByteArray &data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const QString &text, const char *shortcut);
    void chooseSavePath(const QString &suggestedName, std::function<void(const QString &path)> done);

    CardManager &m_cards;
    AppNotificationCenter &m_notifications;
    Hooks m_hooks;
    QWidget *m_mainWindow = nullptr;
    ContentView *m_contentView = nullptr;
    std::function<ContentView *()> m_makeContentView;
    SettingsView *m_settingsWindow = nullptr;
    SettingsManager &m_settings;
    SettingsView::Pages m_settingsPages;
    std::function<void(QWidget *)> m_settingsWindowMade;
    std::vector<QAction *> m_actions; // every window of the program takes them
    SettingsView::PageMaker m_makeCardConfigView;
    std::function<AddEditCardSheet *(std::optional<CardConfig>, std::function<void(const CardConfig &)>,
                                      std::function<void()>, QWidget *)>
        m_makeCardSheet;
    QPointer<AddEditCardSheet> m_cardSheet;
    QAction *m_newCard = nullptr;
    QAction *m_undoDelete = nullptr;
    QAction *m_about = nullptr;
    QAction *m_checkForUpdates = nullptr;
    QAction *m_refreshAll = nullptr;
    QAction *m_openSettings = nullptr;
    QAction *m_quit = nullptr;
};

} // namespace quillpane
