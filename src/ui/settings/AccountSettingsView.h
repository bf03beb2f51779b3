#pragma once
// The Account tab: signed out, the sign-in form with its two-factor step; signed in, the account,
// the workspace with the card upload, and the realtime section. The sequences run in the
// program's AccountController; the tab keeps only what it shows (typed text, messages, sheets),
// which starts afresh at every visit.
#include "cloud/AccountController.h"
#include "ui/settings/WorkspacePickerSheet.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillpane {

class CardManager;
class SettingsManager;
class StatusIndicator;
class ToneLabel;

// The one-time offer, after a sign-in, to upload the local cards.
class SyncPromptSheet : public QDialog
{
    Q_OBJECT
public:
    SyncPromptSheet(long long cardCount, const QString &workspaceName, QWidget *parent = nullptr);
    QLabel *question() const { return m_question; }
    QPushButton *syncAllButton() const { return m_syncAll; }
    QPushButton *keepLocalButton() const { return m_keepLocal; }

signals:
    void syncAll();
    void keepLocal();

private:
    QLabel *m_question;
    QPushButton *m_syncAll;
    QPushButton *m_keepLocal;
};

class AccountSettingsView : public QScrollArea
{
    Q_OBJECT
public:
    // Borrowed; each outlives the view. The makers give the embedded realtime section and the
    // card-sync sheet's content; empty ones leave them out.
    struct Services
    {
        AccountController &account;
        SettingsManager &settings;
        CardManager &cards;
        std::function<QWidget *()> makeRealtimeSection = {};
        std::function<QWidget *()> makeCardSyncSheet = {};
    };
    explicit AccountSettingsView(const Services &services, QWidget *parent = nullptr);

    // Signed out.
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *codeField() const { return m_code; }
    QWidget *codeBlock() const { return m_codeBlock; }
    QWidget *errorRow() const { return m_errorRow; }
    ToneLabel *errorText() const { return m_errorText; }
    QPushButton *signInButton() const { return m_signIn; }
    bool isLoading() const { return m_loading; }
    // Signed in.
    QWidget *signedInContent() const { return m_signedIn; }
    QLabel *avatar() const { return m_avatar; }
    ToneLabel *workspaceLine() const { return m_workspaceLine; }
    ToneLabel *countLine() const { return m_countLine; }
    QPushButton *switchButton() const { return m_switchWorkspace; }
    QPushButton *syncCardsButton() const { return m_syncCards; }
    QPushButton *signOutButton() const { return m_signOut; }
    ToneLabel *resultLine() const { return m_resultText; }
    QWidget *resultRow() const { return m_resultRow; }
    WorkspacePickerSheet *workspacePicker() const { return m_picker; }
    SyncPromptSheet *syncPrompt() const { return m_prompt; }
    const std::vector<Workspace> &workspaces() const { return m_workspaces; }

    // The sign-in action (button, Return in the password or code field).
    void signIn();
    // Runs the upload of all cards (the prompt's "Sync All Cards").
    void uploadAllCards();
    // The confirmed sign-out.
    void signOut();

private:
    void buildSignedOut();
    void buildSignedIn();
    void showContent();
    void refresh();
    void fetchWorkspaces();
    void openWorkspacePicker();
    void offerUpload();
    void confirmSignOut();

    Services m_services;
    QWidget *m_column = nullptr;
    QWidget *m_signedOut = nullptr;
    QWidget *m_signedIn = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_code = nullptr;
    QWidget *m_codeBlock = nullptr;
    QWidget *m_errorRow = nullptr;
    ToneLabel *m_errorText = nullptr;
    QPushButton *m_signIn = nullptr;
    QLabel *m_avatar = nullptr;
    ToneLabel *m_name = nullptr;
    ToneLabel *m_emailLine = nullptr;
    StatusIndicator *m_badge = nullptr;
    ToneLabel *m_workspaceLine = nullptr;
    ToneLabel *m_countLine = nullptr;
    QPushButton *m_switchWorkspace = nullptr;
    QPushButton *m_syncCards = nullptr;
    QPushButton *m_signOut = nullptr;
    QWidget *m_resultRow = nullptr;
    ToneLabel *m_resultText = nullptr;
    class SymbolView *m_resultSymbol = nullptr;
    // Guarded pointers: a sheet still open when the view goes is deleted as its child, after
    // this view's members are gone, so nothing of the view may run on its destruction.
    QPointer<WorkspacePickerSheet> m_picker;
    QPointer<SyncPromptSheet> m_prompt;
    bool m_loading = false;
    bool m_showTwoFactor = false;
    std::vector<Workspace> m_workspaces;
};

} // namespace quillpane
