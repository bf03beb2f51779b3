#pragma once

// The window-modal sheet that creates a card or edits one: a header, the form's sections in a
// scrolling column, an error banner and a footer with "Cancel" and the save button. It owns one
// editor state; each section shows or hides from that state after every change, and a hidden
// section's values stay in it. Saving checks the state and hands the finished card to onSave;
// the presenter adds or updates the card and closes the sheet, as it does on onCancel.

#include "model/records/CardConfig.h"
#include "ui/config/CardEditorState.h"
#include "ui/config/ListSections.h"
#include "ui/config/SheetPart.h"
#include "ui/config/SheetSections.h"

#include <QDialog>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillpane {

class CardCategoryButton;
class CardManager;
class Clipboard;
class DisplayRulesSection;
class FileBookmarkManager;
class LocalPushServer;
class OAuth2TokenManager;
class PlainSymbolButton;
class PullSourceButton;
class Scheduler;
class SettingsManager;
class ToneLabel;

class AddEditCardSheet : public QDialog
{
    Q_OBJECT

public:
    // Borrowed; all must outlive the sheet.
    struct Services
    {
        CardManager &cards; // every card, for the duplicate-identifier check
        SettingsManager &settings; // the default refresh interval and the signed-in state
        OAuth2TokenManager &oauth2; // the client secret of OAuth2 cards
        Scheduler &scheduler; // the error banner's and copy buttons' delays
        Clipboard &clipboard;
        bool enforceHTTPS = true; // the secure session's rule for plain-HTTP endpoints
        // The push server whose addresses a push card shows; null: port 0 and no paths.
        const LocalPushServer *pushServer = nullptr;
        // Picks watched files and scripts; null: "Browse..." finds nothing.
        FileBookmarkManager *files = nullptr;
        // The cloud's worker host(s), named in the authentication notes; none: no note.
        std::set<std::string> workerHosts = {};
        // Presents the JSONPath tester; empty: a stand-in that closes at once.
        JSONPathTesterFactory jsonPathTester = {};
        // Whether a keyring keeps the card's secrets, asked once as the sheet opens; empty: one
        // does. Without one the secret fields say their secret lasts until the program quits.
        std::function<bool()> keyringAvailable = {};
    };

    static constexpr int kWidth = 520;
    static constexpr int kHeight = 720;
    static constexpr std::chrono::milliseconds kErrorShown { 3000 };

    AddEditCardSheet(const Services &services, std::optional<CardConfig> config,
                     std::function<void(const CardConfig &)> onSave, std::function<void()> onCancel,
                     QWidget *parent = nullptr);
    ~AddEditCardSheet() override;

    bool isEditing() const { return m_config.has_value(); }
    const CardEditorState &state() const { return m_state; }
    // Changes the state as a section's control does, then brings every section up to date.
    void editState(const std::function<void(CardEditorState &)> &change);

    // The sections shown now, in form order, and each section's widget.
    std::vector<SheetSection> shownSections() const;
    QWidget *section(SheetSection section) const;
    // Where a section's contents go (below its header, where it has one).
    QVBoxLayout *sectionBody(SheetSection section) const;

    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    PlainSymbolButton *closeButton() const { return m_close; }
    QLineEdit *nameField() const { return m_name; }
    QWidget *errorBanner() const { return m_banner; }
    DisplayRulesSection *rulesSection() const { return m_rules; }
    ToneLabel *errorLabel() const { return m_errorLabel; }
    CardCategoryButton *categoryButton(CardCategory category) const;
    PullSourceButton *sourceButton(PullSourceType source) const;
    // A section's block of the given type (the card details' source blocks included); null
    // when the sheet has none.
    template<typename T> T *part() const
    {
        for (SheetPart *p : m_parts)
            if (auto *t = qobject_cast<T *>(p))
                return t;
        return nullptr;
    }

    // The save button's action: shows the first failing check's message, or stores an OAuth2
    // card's client secret and calls onSave with the finished card.
    void validateAndSave();
    // Shows the message in the banner and hides it kErrorShown later. Every call schedules its
    // own hide, and none is cancelled.
    void showError(const std::string &message);

    // Escape, the close button and "Cancel": onCancel. The sheet stays until its presenter
    // closes it.
    void reject() override;

signals:
    // After every change of the state, once the sections are up to date.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildForm();
    QWidget *buildBanner();
    QWidget *buildFooter();
    QWidget *buildCardTypeSection();
    QWidget *buildCardDetailsSection();
    // A settings card titled `title` (none for "") around an empty body.
    QWidget *buildSectionCard(const QString &title, QVBoxLayout **body, int spacing);
    void loadOnAppear();
    void clientSecretLoaded(const std::optional<std::string> &secret);
    void refresh();
    template<typename T> T *addPart(QVBoxLayout *body, T *part);

    Services m_services;
    bool m_keyringAvailable;
    std::optional<CardConfig> m_config;
    std::function<void(const CardConfig &)> m_onSave;
    std::function<void()> m_onCancel;
    CardEditorState m_state;

    std::map<SheetSection, QWidget *> m_sections;
    std::map<SheetSection, QVBoxLayout *> m_bodies;
    std::vector<SheetPart *> m_parts;
    QWidget *m_remoteFields = nullptr;
    QWidget *m_pushField = nullptr;
    QWidget *m_fileFields = nullptr;
    QWidget *m_scriptFields = nullptr;
    std::map<CardCategory, CardCategoryButton *> m_categoryTiles;
    std::map<PullSourceType, PullSourceButton *> m_sourceTiles;
    QWidget *m_sourceRow = nullptr;
    DisplayRulesSection *m_rules = nullptr;
    QLineEdit *m_name = nullptr;
    QWidget *m_banner = nullptr;
    ToneLabel *m_errorLabel = nullptr;
    PlainSymbolButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace quillpane
