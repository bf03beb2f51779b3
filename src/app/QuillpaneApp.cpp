/*
 * Builds the main window, the application-wide actions and the notification observers, and makes
 * the heavier pieces lazily: the card list at the main window's first Show or at the first command
 * that needs it, and the settings window at first use. The constructor stores factory lambdas that
 * capture the services; ensureContentView and settingsWindow call them once and cache the result.
 * Commands either post a named notification or call the Hooks from the tray side, falling back to
 * local behaviour when a hook is unset. Export is a chain: a notification brings bytes and a name,
 * a path is chosen asynchronously, and the result is posted back.
 */
#include "app/QuillpaneApp.h"

#include "engine/CardManager.h"
#include "platform/AppNotificationCenter.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/SecretStore.h"
#include "platform/UpdateChecker.h"
#include "cloud/CloudWorkerURL.h"
#include "ui/config/AddEditCardSheet.h"
#include "ui/config/CardConfigView.h"
#include "ui/config/JSONPathTester.h"
#include "ui/main/ContentView.h"
#include "ui/settings/SettingsView.h"
#include "ui/widgets/CloseShortcuts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <QWidget>

namespace quillpane {

QuillpaneApp::QuillpaneApp(const Services &services, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_cards(services.cards)
    , m_notifications(services.notifications)
    , m_hooks(std::move(hooks))
    , m_settings(services.settings)
{
    CardManager &cards = services.cards;
    SettingsManager &settings = services.settings;
    UpdateChecker &updater = services.updater;
    // The main window carries the identifier the launch sequence and the tray controller look
    // for; the card list fills it.
    m_mainWindow = new QWidget(nullptr, Qt::Window);
    m_mainWindow->setObjectName(QStringLiteral("main-window"));
    m_mainWindow->setWindowTitle(QStringLiteral("Quillpane"));
    // Equal minimum and maximum widths fix the width at 450; only the height varies, from 400 up,
    // starting at 550.
    m_mainWindow->setMinimumSize(kMainWindowWidth, kMainWindowMinHeight);
    m_mainWindow->setMaximumWidth(kMainWindowWidth);
    m_mainWindow->resize(kMainWindowWidth, kMainWindowHeight);
    auto *layout = new QVBoxLayout(m_mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tray controller is made after this object: the footer reaches it through the hooks.
    MainWindowFooter::Actions footer;
    // Each footer lambda reads m_hooks when it is clicked, so hooks replaced later through
    // setHooks still take effect.
    footer.hideWindow = [this] {
        if (m_hooks.hideWindow)
            m_hooks.hideWindow();
    };
    footer.opener = services.items.opener;
    footer.hideWindowThenOpenSettings = [this] {
        if (m_hooks.hideWindowThenOpenSettings)
            m_hooks.hideWindowThenOpenSettings();
    };
    // The list and its tiles cost memory and start-up time that a program living in the tray
    // never needs: they are made at the window's first show.
    m_makeContentView = [this, &cards, &settings, &updater, pull = services.pull, footer,
                         pins = services.desktopPins, uploader = services.uploader, actions = services.actions,
                         items = services.items, openMenuBarItems = services.openMenuBarItems] {
        // m_makeCardSheet is checked when the list is built, not when this lambda is stored. The
        // constructor assigns it further down, so present is set only when the card editor's
        // services were supplied.
        std::function<void(QWidget *, std::optional<CardConfig>, std::function<void()>)> present;
        if (m_makeCardSheet)
            present = [this](QWidget *window, std::optional<CardConfig> card, std::function<void()> closed) {
                presentCardSheet(window, std::move(card), std::move(closed));
            };
        return new ContentView({ cards, settings, updater, m_notifications, pull, footer, pins, uploader, actions,
                                 items, openMenuBarItems, present },
                               m_mainWindow);
    };
    // This filter is what triggers the lazy build in eventFilter.
    m_mainWindow->installEventFilter(this);

    // The card list is made here; the other pages come from the wiring (setSettingsPages).
    if (services.oauth2 && services.files && services.items.scheduler && services.items.clipboard) {
        // This is reached only when oauth2, files, scheduler and clipboard are all present.
        // Otherwise both makers stay empty, cardsPage() returns an empty maker, presentCardSheet
        // does nothing, and m_settingsPages starts empty.
        AddEditCardSheet::Services sheet { cards,         settings,
                                           *services.oauth2, *services.items.scheduler,
                                           *services.items.clipboard, services.enforceHTTPS,
                                           services.pushServer, services.bookmarks,
                                           cloudWorkerHosts() };
        if (services.secrets)
            sheet.keyringAvailable = [secrets = services.secrets] { return secrets->isAvailable(); };
        if (services.session)
            sheet.jsonPathTester = makeJSONPathTester(*services.session, *services.oauth2);
        m_makeCardConfigView = [this, sheet, files = services.files, uploader = services.uploader] {
            return new CardConfigView({ sheet, m_notifications, *files, uploader });
        };
        m_makeCardSheet = [sheet](std::optional<CardConfig> card, std::function<void(const CardConfig &)> onSave,
                                  std::function<void()> onCancel, QWidget *parent) {
            return new AddEditCardSheet(sheet, std::move(card), std::move(onSave), std::move(onCancel), parent);
        };
        // A later setSettingsPages replaces this whole list, so the Cards tab stays only if the
        // caller includes it.
        m_settingsPages = { { SettingsTab::cards, m_makeCardConfigView } };
    }

    m_newCard = makeAction(QStringLiteral("New Card..."), "Ctrl+N");
    // The list handles these three commands, so it is made first when they come before a show.
    connect(m_newCard, &QAction::triggered, this, [this] {
        ensureContentView();
        // The card list observes this notification itself, so it must exist before the post, or
        // nothing would receive it.
        m_notifications.post(addCardNotification);
    });

    m_undoDelete = makeAction(QStringLiteral("Undo Delete"), "Ctrl+Z");
    // The enabled state follows whether CardManager holds a deleted card to restore. The
    // connection's context is the action, so the connection ends when the action is destroyed.
    m_undoDelete->setEnabled(m_cards.deletedCard().has_value());
    connect(&m_cards, &CardManager::deletedCardChanged, m_undoDelete,
            [this] { m_undoDelete->setEnabled(m_cards.deletedCard().has_value()); });
    connect(m_undoDelete, &QAction::triggered, this, [this] {
        ensureContentView();
        m_notifications.post(undoDeleteNotification);
    });

    m_about = makeAction(QStringLiteral("About Quillpane"), nullptr);
    // The observer registered below selects the About tab and then shows the settings window.
    connect(m_about, &QAction::triggered, this, [this] { m_notifications.post(openSettingsAboutNotification); });

    m_checkForUpdates = makeAction(checkForUpdatesTitle(updater), nullptr);
    // Both the title and the enabled state come from the updater, and the enabled state follows
    // canCheckForUpdatesChanged.
    m_checkForUpdates->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &UpdateChecker::canCheckForUpdatesChanged, m_checkForUpdates, &QAction::setEnabled);
    connect(m_checkForUpdates, &QAction::triggered, &updater, &UpdateChecker::checkForUpdates);

    m_refreshAll = makeAction(QStringLiteral("Refresh All"), "Ctrl+R");
    connect(m_refreshAll, &QAction::triggered, this, [this] {
        ensureContentView();
        m_notifications.post(refreshAllNotification);
    });

    // The tray menu shows these two; its own entries act only while the menu is open.
    m_openSettings = makeAction(QStringLiteral("Settings..."), "Ctrl+,");
    connect(m_openSettings, &QAction::triggered, this, [this] {
        // Without the hook, the settings window opens directly and the main window is not hidden.
        if (m_hooks.hideWindowThenOpenSettings)
            m_hooks.hideWindowThenOpenSettings();
        else
            openSettingsOnNotification();
    });
    m_quit = makeAction(QStringLiteral("Quit"), "Ctrl+Q");
    // Queued, so the quit runs after the triggering event has been fully handled rather than
    // inside it.
    connect(m_quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    // Observers live as long as the main window's content, as the card list's do.
    AppNotificationCenter &center = m_notifications;
    center.observe(openSettingsNotification, m_mainWindow,
                   [this](const QVariantMap &) { openSettingsOnNotification(); });
    center.observe(openSettingsAboutNotification, m_mainWindow, [this](const QVariantMap &) {
        // A window made just now missed the notification that selects the tab.
        settingsWindow()->selectTab(SettingsTab::about);
        openSettingsOnNotification();
    });
    center.observe(showSavePanelNotification, m_mainWindow,
                   [this](const QVariantMap &info) { exportCardsWithSavePanel(info); });
    center.observe(openCardFromNotification, m_mainWindow,
                   [this](const QVariantMap &info) { handleOpenCardNotification(info); });
}

void QuillpaneApp::presentCardSheet(QWidget *window, std::optional<CardConfig> card, std::function<void()> closed)
{
    if (!m_makeCardSheet)
        return;
    // Only one sheet exists at a time. A second request just brings the open sheet forward, and
    // the second caller's closed callback is never run.
    if (m_cardSheet) {
        m_cardSheet->raise();
        m_cardSheet->activateWindow();
        return;
    }
    // Read before card is moved into the factory, because the save callback needs it afterwards to
    // choose updateCard or addCard.
    const bool editing = card.has_value();
    // If this object is destroyed first, the callbacks skip the card update and the cleanup;
    // closed still runs.
    QPointer<QuillpaneApp> self(this);
    // Closed after its callback returns: the sheet is still inside it.
    const auto close = [self, closed] {
        if (self && self->m_cardSheet) {
            self->m_cardSheet->hide();
            self->m_cardSheet->deleteLater();
            // m_cardSheet is cleared at once, so presentCardSheet can open a new sheet before
            // deleteLater destroys the old one.
            self->m_cardSheet = nullptr;
        }
        if (closed)
            closed();
    };
    // The same close runs on save and on cancel, so closed fires in both cases.
    m_cardSheet = m_makeCardSheet(
        std::move(card),
        [self, editing, close](const CardConfig &config) {
            if (!self)
                return;
            if (editing)
                self->m_cards.updateCard(config);
            else
                self->m_cards.addCard(config);
            close();
        },
        close, window);
    m_cardSheet->show();
    m_cardSheet->raise();
    m_cardSheet->activateWindow();
}

AddEditCardSheet *QuillpaneApp::cardSheet() const
{
    return m_cardSheet;
}

ContentView *QuillpaneApp::ensureContentView()
{
    if (!m_contentView) {
        m_contentView = m_makeContentView();
        m_mainWindow->layout()->addWidget(m_contentView);
        // A child added to a parent that is already shown stays hidden until it is shown
        // explicitly.
        if (m_mainWindow->isVisible())
            m_contentView->show();
    }
    return m_contentView;
}

bool QuillpaneApp::eventFilter(QObject *watched, QEvent *event)
{
    // Show comes before the window is mapped, so the first frame already holds the list.
    if (watched == m_mainWindow && event->type() == QEvent::Show && !m_contentView) {
        ensureContentView();
        m_contentView->show();
    }
    // Always returns the base result, so the Show event is never consumed.
    return QObject::eventFilter(watched, event);
}

CardConfigView *QuillpaneApp::cardConfigView() const
{
    // qobject_cast yields null whenever the current page is not a CardConfigView, or when no
    // settings window exists.
    return m_settingsWindow ? qobject_cast<CardConfigView *>(m_settingsWindow->page()) : nullptr;
}

SettingsView *QuillpaneApp::settingsWindow()
{
    if (!m_settingsWindow) {
        // The window has no parent, so the destructor deletes it explicitly. It takes every action
        // so their shortcuts also work while it is the active window, and the made hook runs once
        // for it here.
        m_settingsWindow = new SettingsView(m_settings, m_notifications, m_settingsPages);
        addCloseShortcuts(m_settingsWindow);
        for (QAction *action : m_actions)
            m_settingsWindow->addAction(action);
        if (m_settingsWindowMade)
            m_settingsWindowMade(m_settingsWindow);
    }
    return m_settingsWindow;
}

void QuillpaneApp::setSettingsPages(SettingsView::Pages pages)
{
    m_settingsPages = std::move(pages);
    // An existing window gets the new pages at once; a window made later picks them up in
    // settingsWindow.
    if (m_settingsWindow)
        m_settingsWindow->setPages(m_settingsPages);
}

void QuillpaneApp::setSettingsWindowMade(std::function<void(QWidget *window)> made)
{
    m_settingsWindowMade = std::move(made);
    // Runs at once for a window that already exists, so a hook set after the window was made still
    // reaches it.
    if (m_settingsWindow && m_settingsWindowMade)
        m_settingsWindowMade(m_settingsWindow);
}

QuillpaneApp::~QuillpaneApp()
{
    // Both windows are parentless, so nothing else deletes them.
    delete m_settingsWindow;
    delete m_mainWindow;
}

QAction *QuillpaneApp::makeAction(const QString &text, const char *shortcut)
{
    // Parented to this object, which owns and deletes the action; adding it to a widget only makes
    // it active there.
    auto *action = new QAction(text, this);
    // A null shortcut leaves the action without one, as for About and Check for Updates.
    if (shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    // Active while any window of the program is active.
    action->setShortcutContext(Qt::ApplicationShortcut);
    m_mainWindow->addAction(action);
    // The settings window, made later, takes them all when it is made.
    m_actions.push_back(action);
    return action;
}

void QuillpaneApp::openSettingsOnNotification()
{
    SettingsView *window = settingsWindow();
    // A window the window manager minimised comes back too: on a desktop without a taskbar
    // nothing else brings it back.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

QVariantMap QuillpaneApp::writeExport(const QString &path, const QByteArray &data)
{
    QString error;
    if (AtomicFile::write(path, data, &error))
        return { { userInfoKey::success, true },
                 { userInfoKey::message, QStringLiteral("Export successful") },
                 { userInfoKey::path, path } };
    // On failure the message is the text AtomicFile reported, and there is no path key.
    return { { userInfoKey::success, false }, { userInfoKey::message, error } };
}

void QuillpaneApp::exportCardsWithSavePanel(const QVariantMap &userInfo)
{
    const QVariant data = userInfo.value(userInfoKey::data);
    const QVariant filename = userInfo.value(userInfoKey::filename);
    // Anything else, such as a missing key or a filename stored as bytes, is ignored with no
    // result notification.
    if (data.typeId() != QMetaType::QByteArray || filename.typeId() != QMetaType::QString)
        return;
    QPointer<QuillpaneApp> self(this);
    // The bytes are copied into the callback, which runs after the dialog closes. An empty path
    // (cancelled) or a destroyed app posts nothing.
    auto finish = [self, bytes = data.toByteArray()](const QString &path) {
        if (!self || path.isEmpty())
            return;
        self->m_notifications.post(savePanelResultNotification, writeExport(path, bytes));
    };
    if (m_hooks.chooseSavePath)
        m_hooks.chooseSavePath(filename.toString(), std::move(finish));
    else
        chooseSavePath(filename.toString(), std::move(finish));
}

void QuillpaneApp::chooseSavePath(const QString &suggestedName, std::function<void(const QString &)> done)
{
    const QString downloads = AppPaths::downloadFolder();
    // For example, downloads "/home/u/Downloads" and the name "cards.json" start at
    // "/home/u/Downloads/cards.json". With no downloads folder, the bare name is used.
    const QString start = downloads.isEmpty() ? suggestedName : QDir(downloads).filePath(suggestedName);
    // The desktop's own save dialog where it offers one, above the window that asked. It has
    // no message line: the message goes into its title, after the title proper.
    auto *dialog =
        new QFileDialog(dialogParent(), QStringLiteral("Export Cards \u2014 Choose where to save your cards"),
                        start, QStringLiteral("JSON (*.json)"));
    dialog->setObjectName(QStringLiteral("exportDialog"));
    // The dialog deletes itself when closed, and nothing else keeps the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets ".json" appended.
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->selectFile(start);
    // Held in a shared_ptr so the lambda stored in the connection shares one function that it can
    // empty after the first call.
    auto callback = std::make_shared<std::function<void(const QString &)>>(std::move(done));
    connect(dialog, &QDialog::finished, dialog, [dialog, callback](int result) {
        if (!*callback)
            return;
        // The function is moved out before it is called, so a second finished signal, even one
        // during the call, finds it empty.
        auto call = std::move(*callback);
        *callback = nullptr; // exactly once
        const QStringList files = dialog->selectedFiles();
        // A rejected dialog or an empty selection yields an empty path, which the export treats as
        // cancelled.
        call(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    dialog->open();
}

QWidget *QuillpaneApp::dialogParent() const
{
    // The main window wins when both windows are visible; when neither is visible, the dialog is
    // parentless.
    if (m_mainWindow->isVisible())
        return m_mainWindow;
    if (m_settingsWindow && m_settingsWindow->isVisible())
        return m_settingsWindow;
    return nullptr;
}

void QuillpaneApp::handleOpenCardNotification(const QVariantMap &userInfo)
{
    // Requires cardId to be text; any other type is ignored.
    if (userInfo.value(userInfoKey::cardId).typeId() != QMetaType::QString)
        return;
    // Visibility comes from the hook when one is set. A window that is already visible is left as
    // it is, not toggled.
    const bool visible = m_hooks.isWindowVisible ? m_hooks.isWindowVisible() : m_mainWindow->isVisible();
    if (visible)
        return;
    if (m_hooks.showOrToggleMainWindow)
        m_hooks.showOrToggleMainWindow();
    else
        m_mainWindow->show();
}

} // namespace quillpane
