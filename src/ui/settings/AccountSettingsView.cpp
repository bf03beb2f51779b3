/*
 * Account settings, plus the sync prompt shown after signing in. The view builds two panels up
 * front, a sign-in form and an account and workspace panel, and `showContent` picks one by
 * `isLoggedIn`. `refresh` repaints both from `SettingsManager`, the card count and two local
 * flags: `m_loading` while a request runs and `m_showTwoFactor` once the server has asked for a
 * code. It runs on each settings change, each field edit and after each reply. Sign-in, sign-out,
 * the workspace list and the upload all go through `m_services.account` with callbacks that check
 * a `QPointer` first. The fetched workspaces are cached in `m_workspaces` and dropped on sign-out.
 */
#include "ui/settings/AccountSettingsView.h"

#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "platform/RunLater.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/InfoRow.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillpane {

// The sheet only emits `syncAll` or `keepLocal`; closing it and acting on the choice is left to
// whoever opened it.
SyncPromptSheet::SyncPromptSheet(long long cardCount, const QString &workspaceName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sync-prompt"));
    setWindowTitle(QStringLiteral("Sync your cards?"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addWidget(new SymbolView("icloud.and.arrow.up", 28, systemColor(SystemColor::blue), this, 64), 0,
                      Qt::AlignHCenter);
    auto *title = new ToneLabel(QStringLiteral("Sync your cards?"), systemColor(SystemColor::primary), 17,
                                QFont::DemiBold, this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    m_question = noteLabel(syncPromptQuestion(cardCount, workspaceName), 13, this);
    m_question->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_question);
    m_syncAll = new QPushButton(QStringLiteral("Sync All Cards"), this);
    // Return in the sheet triggers the sync-all choice.
    m_syncAll->setDefault(true);
    m_keepLocal = new QPushButton(QStringLiteral("Keep Local Only"), this);
    column->addWidget(m_syncAll);
    column->addWidget(m_keepLocal);
    connect(m_syncAll, &QPushButton::clicked, this, &SyncPromptSheet::syncAll);
    connect(m_keepLocal, &QPushButton::clicked, this, &SyncPromptSheet::keepLocal);
}

namespace {

// Puts a caption above a line edit in a block of its own, adds the block to `fields` and returns
// the edit for the caller to keep.
QLineEdit *field(QVBoxLayout *fields, const QString &label, const QString &placeholder, QWidget *parent)
{
    auto *block = new QVBoxLayout;
    block->setSpacing(6);
    block->addWidget(new ToneLabel(label, systemColor(SystemColor::secondary), 12, QFont::Medium, parent));
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    block->addWidget(edit);
    fields->addLayout(block);
    return edit;
}

} // namespace

// Both panels are built and added to the column before `showContent` decides which one is visible.
AccountSettingsView::AccountSettingsView(const Services &services, QWidget *parent)
    : QScrollArea(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("account-settings"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    m_column->setAutoFillBackground(true);
    m_column->setBackgroundRole(QPalette::Base);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    buildSignedOut();
    buildSignedIn();
    column->addWidget(m_signedOut);
    column->addWidget(m_signedIn);
    column->addStretch();
    setWidget(m_column);

    SettingsManager &settings = m_services.settings;
    // Each visit starts from the stored e-mail.
    m_email->setText(QString::fromStdString(settings.email()));
    // All six signals go through one `for` loop, which works because the initializer list needs
    // one type, so they must share a signature.
    for (auto signal : { &SettingsManager::apiTokenChanged, &SettingsManager::emailChanged,
                         &SettingsManager::userNameChanged, &SettingsManager::isSessionValidChanged,
                         &SettingsManager::currentWorkspaceIdChanged, &SettingsManager::currentWorkspaceNameChanged })
        connect(&settings, signal, this, &AccountSettingsView::refresh);
    // A token change also switches panels; `refresh` then runs twice, once directly and once from
    // `showContent`.
    connect(&settings, &SettingsManager::apiTokenChanged, this, &AccountSettingsView::showContent);
    connect(&m_services.cards, &CardManager::cardConfigsChanged, this, &AccountSettingsView::refresh);
    // Sets the first panel and, when signed in, schedules the workspace fetch.
    showContent();
}

void AccountSettingsView::buildSignedOut()
{
    m_signedOut = new QWidget(this);
    auto *content = new QVBoxLayout(m_signedOut);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(24);

    QVBoxLayout *form = nullptr;
    // `settingsSection` hands back the section's inner layout through `form`; the card widget is
    // that layout's parent.
    content->addWidget(settingsSection(form, 16, m_signedOut));
    QWidget *card = form->parentWidget();
    form->addWidget(new SettingsCardHeader(QStringLiteral("Sign In"), card));
    form->addWidget(noteLabel(
        QStringLiteral("Sign in to sync your cards across devices and access premium features."), 12, card));
    auto *fields = new QVBoxLayout;
    fields->setSpacing(12);
    m_email = field(fields, QStringLiteral("Email Address"), QStringLiteral("you@example.com"), card);
    m_email->setObjectName(QStringLiteral("email-field"));
    m_password = field(fields, QStringLiteral("Password"), QStringLiteral("Enter your password"), card);
    m_password->setObjectName(QStringLiteral("password-field"));
    // Masked, and never put anywhere but the sign-in request.
    m_password->setEchoMode(QLineEdit::Password);
    m_codeBlock = new QWidget(card);
    auto *code = new QVBoxLayout(m_codeBlock);
    code->setContentsMargins(0, 0, 0, 0);
    code->setSpacing(6);
    m_code = field(code, QStringLiteral("Two-Factor Code"), QStringLiteral("Enter 6-digit code"), m_codeBlock);
    m_code->setObjectName(QStringLiteral("code-field"));
    code->addWidget(noteLabel(QStringLiteral("Enter the code from your authenticator app"), 10, m_codeBlock));
    // Hidden until a sign-in reply asks for a code; `refresh` shows it from `m_showTwoFactor`.
    m_codeBlock->hide();
    fields->addWidget(m_codeBlock);
    form->addLayout(fields);

    m_errorText = new ToneLabel(QString(), systemColor(SystemColor::red), 12, QFont::Normal);
    m_errorRow = new QWidget(card);
    auto *error = new QHBoxLayout(m_errorRow);
    error->setContentsMargins(10, 10, 10, 10);
    error->setSpacing(6);
    error->addWidget(new SymbolView("exclamationmark.triangle.fill", 12, systemColor(SystemColor::red), m_errorRow));
    m_errorText->setParent(m_errorRow);
    m_errorText->setWordWrap(true);
    error->addWidget(m_errorText, 1);
    // Hidden until a failed sign-in; each new attempt hides it again.
    m_errorRow->hide();
    form->addWidget(m_errorRow);
    form->addWidget(new ChromeDivider(card));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_signIn = new QPushButton(QStringLiteral("Sign In"), card);
    m_signIn->setDefault(true);
    buttons->addWidget(m_signIn);
    form->addLayout(buttons);

    QVBoxLayout *why = nullptr;
    content->addWidget(settingsSection(why, 12, m_signedOut));
    why->addWidget(new SettingsCardHeader(QStringLiteral("Why Sign In?"), why->parentWidget()));
    auto *reasons = new QVBoxLayout;
    reasons->setSpacing(10);
    reasons->addWidget(new InfoRow("icloud", systemColor(SystemColor::blue),
                                   QStringLiteral("Sync card configurations across devices"), why->parentWidget()));
    reasons->addWidget(new InfoRow("lock.shield", systemColor(SystemColor::green),
                                   QStringLiteral("Secure OAuth2 credentials in the cloud"), why->parentWidget()));
    reasons->addWidget(new InfoRow("arrow.triangle.2.circlepath", systemColor(SystemColor::purple),
                                   QStringLiteral("Backup and restore your setup"), why->parentWidget()));
    why->addLayout(reasons);

    // Any edit re-runs `refresh`, so the Sign In button follows the fields as they are typed.
    for (QLineEdit *edit : { m_email, m_password, m_code })
        connect(edit, &QLineEdit::textChanged, this, &AccountSettingsView::refresh);
    // Return in the e-mail field does nothing; in the password field it signs in unless the
    // code is asked for; in the code field it always does, even with no code typed.
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_showTwoFactor)
            signIn();
    });
    connect(m_code, &QLineEdit::returnPressed, this, &AccountSettingsView::signIn);
    connect(m_signIn, &QPushButton::clicked, this, &AccountSettingsView::signIn);
}

void AccountSettingsView::buildSignedIn()
{
    m_signedIn = new QWidget(this);
    auto *content = new QVBoxLayout(m_signedIn);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(24);

    QVBoxLayout *account = nullptr;
    content->addWidget(settingsSection(account, 16, m_signedIn));
    QWidget *card = account->parentWidget();
    account->addWidget(new SettingsCardHeader(QStringLiteral("Account"), card));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    m_avatar = new QLabel(card);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setTextFormat(Qt::PlainText);
    m_avatar->setFixedSize(56, 56);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFont(scaledFont(22, QFont::Bold));
    m_avatar->setStyleSheet(QStringLiteral("color: white; border-radius: 28px; background: qlineargradient(x1:0, y1:0, "
                                           "x2:1, y2:1, stop:0 #007AFF, stop:1 #AF52DE);"));
    row->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_name = new ToneLabel(QString(), systemColor(SystemColor::primary), 15, QFont::DemiBold, card);
    m_emailLine = noteLabel(QString(), 13, card);
    names->addWidget(m_name);
    names->addWidget(m_emailLine);
    row->addLayout(names, 1);
    m_badge = new StatusIndicator(card);
    row->addWidget(m_badge);
    account->addLayout(row);
    account->addWidget(new ChromeDivider(card));
    auto *signOutRow = new QHBoxLayout;
    signOutRow->addStretch();
    m_signOut = new QPushButton(QStringLiteral("Sign Out"), card);
    signOutRow->addWidget(m_signOut);
    account->addLayout(signOutRow);
    connect(m_signOut, &QPushButton::clicked, this, &AccountSettingsView::confirmSignOut);

    QVBoxLayout *workspace = nullptr;
    content->addWidget(settingsSection(workspace, 12, m_signedIn));
    card = workspace->parentWidget();
    workspace->addWidget(new SettingsCardHeader(QStringLiteral("Workspace"), card));
    auto *current = new QHBoxLayout;
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    m_workspaceLine = new ToneLabel(QString(), systemColor(SystemColor::primary), 14, QFont::Medium, card);
    lines->addWidget(m_workspaceLine);
    lines->addWidget(noteLabel(QStringLiteral("Cards sync to this workspace"), 11, card));
    current->addLayout(lines, 1);
    m_switchWorkspace = new QPushButton(QStringLiteral("Switch"), card);
    current->addWidget(m_switchWorkspace);
    workspace->addLayout(current);
    workspace->addWidget(new ChromeDivider(card));
    auto *local = new QHBoxLayout;
    auto *localLines = new QVBoxLayout;
    localLines->setSpacing(2);
    localLines->addWidget(fieldLabel(QStringLiteral("Local Cards"), card));
    m_countLine = noteLabel(QString(), 11, card);
    localLines->addWidget(m_countLine);
    local->addLayout(localLines, 1);
    m_syncCards = new QPushButton(QStringLiteral("Sync Cards..."), card);
    m_syncCards->setToolTip(QStringLiteral("Choose which cards to sync with cloud"));
    local->addWidget(m_syncCards);
    workspace->addLayout(local);
    m_resultRow = new QWidget(card);
    auto *result = new QHBoxLayout(m_resultRow);
    result->setContentsMargins(0, 4, 0, 0);
    result->setSpacing(6);
    m_resultSymbol = new SymbolView("checkmark.circle.fill", 11, systemColor(SystemColor::green), m_resultRow);
    result->addWidget(m_resultSymbol);
    m_resultText = noteLabel(QString(), 11, m_resultRow);
    result->addWidget(m_resultText, 1);
    m_resultRow->hide();
    workspace->addWidget(m_resultRow);
    connect(m_switchWorkspace, &QPushButton::clicked, this, &AccountSettingsView::openWorkspacePicker);
    // The sheet is optional: with no factory, the button does nothing. The dialog deletes itself
    // on close.
    connect(m_syncCards, &QPushButton::clicked, this, [this] {
        if (!m_services.makeCardSyncSheet)
            return;
        auto *sheet = new QDialog(this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *inner = m_services.makeCardSyncSheet();
        inner->setParent(sheet);
        layout->addWidget(inner);
        // The sheet's own Done button ends it.
        connect(inner, SIGNAL(dismissed()), sheet, SLOT(accept()));
        sheet->open();
    });

    // An optional extra section, placed after the workspace section.
    if (m_services.makeRealtimeSection)
        content->addWidget(m_services.makeRealtimeSection());
}

void AccountSettingsView::showContent()
{
    const bool signedIn = m_services.settings.isLoggedIn();
    m_signedOut->setVisible(!signedIn);
    m_signedIn->setVisible(signedIn);
    // Signing out drops the cached list, so the next account starts with a fresh fetch.
    if (!signedIn) {
        m_workspaces.clear();
    } else if (m_workspaces.empty()) {
        // A main-loop turn later, as the signed-in content appears.
        runLater(this, [this] { fetchWorkspaces(); });
    }
    refresh();
}

void AccountSettingsView::refresh()
{
    const SettingsManager &settings = m_services.settings;
    // Fields are locked while a request runs, so the values being sent cannot change underneath
    // it.
    for (QLineEdit *edit : { m_email, m_password, m_code })
        edit->setEnabled(!m_loading);
    m_codeBlock->setVisible(m_showTwoFactor);
    m_signIn->setText(m_loading ? QStringLiteral("Signing in...") : QStringLiteral("Sign In"));
    // For example, with e-mail and password filled in but the code row shown and the code empty,
    // the button stays disabled; Return in the code field still calls `signIn`.
    m_signIn->setEnabled(!m_loading && !m_email->text().isEmpty() && !m_password->text().isEmpty()
                         && !(m_showTwoFactor && m_code->text().isEmpty()));

    // The signed-in panel is repainted even while hidden, so it is current whenever it appears.
    m_avatar->setText(avatarLetter(settings.userName()));
    m_name->setText(QString::fromStdString(settings.userName()));
    m_emailLine->setText(QString::fromStdString(settings.email()));
    m_badge->setState(settings.isSessionValid() ? QStringLiteral("Connected") : QStringLiteral("Session Expired"),
                      settings.isSessionValid() ? SystemColor::green : SystemColor::orange);
    const auto &name = settings.currentWorkspaceName();
    m_workspaceLine->setText(name ? QString::fromStdString(*name) : QStringLiteral("No workspace selected"));
    m_workspaceLine->setTone(systemColor(name ? SystemColor::primary : SystemColor::secondary));
    // The count of all card configurations known to the card manager, not just the synced ones.
    m_countLine->setText(cardCountLine((long long)m_services.cards.cardConfigs().size()));
    // Syncing needs a chosen workspace; without an id the button stays disabled.
    m_syncCards->setEnabled(settings.currentWorkspaceId().has_value());
    m_signOut->setEnabled(!m_loading);
}

void AccountSettingsView::signIn()
{
    // A guard for the Return paths, which bypass the button's enabled state; an empty code is not
    // checked.
    if (m_email->text().isEmpty() || m_password->text().isEmpty())
        return;
    // Set before the request so `refresh` locks the form and shows "Signing in...".
    m_loading = true;
    m_errorRow->hide();
    refresh();
    QPointer<AccountSettingsView> self(this);
    // A code is sent only once the server has asked for it; before that it is absent, not empty.
    const std::optional<std::string> code =
        m_showTwoFactor ? std::optional<std::string>(m_code->text().toStdString()) : std::nullopt;
    m_services.account.signIn(
        m_email->text().toStdString(), m_password->text().toStdString(), code,
        [self](const AccountController::SignIn &outcome) {
            // The reply may arrive after the view is gone; then it is dropped.
            if (!self)
                return;
            self->m_loading = false;
            switch (outcome.result) {
            case AccountController::SignInResult::signedIn:
                // Only a successful sign-in clears the secrets. After a code request or a failure
                // the password stays, so the next attempt sends it again.
                self->m_password->clear();
                self->m_code->clear();
                self->m_showTwoFactor = false;
                if (outcome.offerUpload)
                    self->offerUpload();
                break;
            case AccountController::SignInResult::twoFactorRequired:
                // Shows the code row; the form stays filled for the second attempt.
                self->m_showTwoFactor = true;
                break;
            case AccountController::SignInResult::failed:
                // The server's message is shown as given, in the error row below the fields.
                self->m_errorText->setText(QString::fromStdString(outcome.message));
                self->m_errorRow->show();
                break;
            }
            self->refresh();
        });
}

void AccountSettingsView::fetchWorkspaces()
{
    // A failed fetch (no list) keeps whatever is cached.
    QPointer<AccountSettingsView> self(this);
    m_services.account.fetchWorkspaces([self](const std::optional<std::vector<Workspace>> &list) {
        if (!self || !list)
            return;
        self->m_workspaces = *list;
        // When the picker is open, it is updated in place with the fresh list.
        if (self->m_picker)
            self->m_picker->setWorkspaces(self->m_workspaces, self->m_services.settings.currentWorkspaceId());
    });
}

void AccountSettingsView::openWorkspacePicker()
{
    // Fetching first lets the picker open at once with the cached list and receive the fresh one
    // when the reply comes.
    fetchWorkspaces();
    if (!m_picker) {
        // One picker at a time: an existing one is reused. Choosing a workspace hands it to the
        // account controller and closes the sheet, which then deletes itself.
        m_picker = new WorkspacePickerSheet(
            [this](const Workspace &workspace) {
                m_services.account.selectWorkspace(workspace);
                m_picker->close();
            },
            this);
        m_picker->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The current workspace id is passed so the picker can mark the active entry.
    m_picker->setWorkspaces(m_workspaces, m_services.settings.currentWorkspaceId());
    m_picker->open();
}

void AccountSettingsView::offerUpload()
{
    // With no workspace name the prompt says "Default".
    const auto &name = m_services.settings.currentWorkspaceName();
    m_prompt = new SyncPromptSheet((long long)m_services.cards.cardConfigs().size(),
                                   name ? QString::fromStdString(*name) : QStringLiteral("Default"), this);
    m_prompt->setAttribute(Qt::WA_DeleteOnClose);
    // Keeping local tells the controller before the sheet closes; syncing closes the sheet first
    // and then starts the upload.
    connect(m_prompt, &SyncPromptSheet::keepLocal, this, [this] {
        m_services.account.keepLocalOnly();
        m_prompt->close();
    });
    connect(m_prompt, &SyncPromptSheet::syncAll, this, [this] {
        m_prompt->close();
        uploadAllCards();
    });
    m_prompt->open();
}

void AccountSettingsView::uploadAllCards()
{
    // The previous result is hidden while a new upload runs, so an old message does not stand for
    // the new one.
    m_resultRow->hide();
    QPointer<AccountSettingsView> self(this);
    m_services.account.uploadAllCards([self](const UploadOutcome &outcome) {
        if (!self)
            return;
        self->m_resultText->setText(QString::fromStdString(outcome.message));
        // Success shows a green check, anything else an orange warning, with the controller's
        // message beside it.
        self->m_resultSymbol->setSymbol(outcome.success ? "checkmark.circle.fill" : "exclamationmark.triangle.fill");
        self->m_resultSymbol->setColor(systemColor(outcome.success ? SystemColor::green : SystemColor::orange));
        self->m_resultRow->show();
    });
}

void AccountSettingsView::confirmSignOut()
{
    auto *confirm = new QMessageBox(QMessageBox::Question, QStringLiteral("Sign out of Quillpane?"),
                                    QStringLiteral("Sign out of Quillpane?"), QMessageBox::NoButton, this);
    confirm->setObjectName(QStringLiteral("sign-out-confirmation"));
    confirm->setInformativeText(QStringLiteral("You'll need to sign in again to sync cards with the cloud."));
    // Only this button signs out; Cancel or closing the box does nothing, and the box deletes
    // itself on close.
    QPushButton *signOutButton = confirm->addButton(QStringLiteral("Sign Out"), QMessageBox::DestructiveRole);
    confirm->addButton(QMessageBox::Cancel);
    confirm->setWindowModality(Qt::WindowModal);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    // The clicked button is compared by pointer with the one added above.
    connect(confirm, &QMessageBox::buttonClicked, this, [this, signOutButton](QAbstractButton *button) {
        if (button == signOutButton)
            signOut();
    });
    confirm->open();
}

void AccountSettingsView::signOut()
{
    // Locks the form and the Sign Out button until the controller replies.
    m_loading = true;
    refresh();
    QPointer<AccountSettingsView> self(this);
    m_services.account.signOut([self] {
        if (!self)
            return;
        self->m_loading = false;
        // Clears the cached workspaces so the next sign-in fetches its own list; switching panels
        // is left to `showContent` when the token changes.
        self->m_workspaces.clear();
        self->refresh();
    });
}

} // namespace quillpane
