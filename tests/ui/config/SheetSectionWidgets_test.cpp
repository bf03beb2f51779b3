/*
 * Drives the real AddEditCardSheet widgets with QTest clicks and keystrokes. It checks that each
 * section keeps the editor state and its widgets in step: URL warnings, push rows and server note,
 * file and script pickers, auth fields and secret masking, menu-bar badges, cloud sync, and header
 * and extraction rows. Each test opens a sheet through the fixture, reaches a section with part<>,
 * acts on its widgets, then reads back sheet->state(), saved cards, or the fake clipboard and
 * scheduler. The last test saves grabs of every kind of form as artefacts.
 */
#include "ui/config/AddEditCardSheet.h"

#include "engine/SettingsKeys.h"
#include "fakes/FakePushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"

#include "ui/config/CardCategoryButton.h"
#include "ui/config/OptionSections.h"
#include "ui/config/PullSourceButton.h"
#include "ui/config/PushEndpointsSection.h"
#include "ui/config/SheetFixture.h"
#include "ui/config/SourceFields.h"
#include "ui/style/ThemeManager.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quillpane;
using namespace std::chrono_literals;
using quillpane::test::artefact;

namespace {

// Holds every panel open until the test answers it.
class HeldFilePicker : public FilePicker
{
public:
    // Records the options and keeps the callback instead of answering, so a test can answer
    // several open panels in any order, or after the sheet is gone.
    void open(const FilePickerOptions &options, std::function<void(std::optional<std::string>)> done) override
    {
        shown.push_back(options);
        pending.push_back(std::move(done));
    }
    std::vector<FilePickerOptions> shown;
    std::vector<std::function<void(std::optional<std::string>)>> pending;
};

class SectionTest : public SheetFixture
{
protected:
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void choose(CardCategory category) { click(sheet->categoryButton(category)); }
    void choose(PullSourceType source) { click(sheet->sourceButton(source)); }
    static void type(QLineEdit *field, const QString &text) { QTest::keyClicks(field, text); }
    // Checks the sheet's own list of shown sections rather than widget visibility.
    bool shown(SheetSection s) const
    {
        const auto list = sheet->shownSections();
        return std::find(list.begin(), list.end(), s) != list.end();
    }
};

class RemoteApiSectionTest : public SectionTest
{
};
class PushEndpointsTest : public SectionTest
{
};
class FileWatchSectionTest : public SectionTest
{
};
class ScriptSectionTest : public SectionTest
{
};
class AuthSectionsTest : public SectionTest
{
};
class MenuBarCloudSectionTest : public SectionTest
{
};
class HeadersExtractionsTest : public SectionTest
{
};

} // namespace

TEST_F(RemoteApiSectionTest, TheMessageFollowsEachKeystrokeAndTheMenuListsThePresets)
{
    open();
    auto *fields = sheet->part<RemoteApiFields>();
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->urlWarning(), nullptr);
    // Save may start enabled only if a URL is already filled; with an empty URL it must be off.
    EXPECT_FALSE(sheet->saveButton()->isEnabled() && sheet->state().url.empty());

    type(fields->urlField(), "http://example.co");
    // Validation runs on each keystroke, so the partial plain-HTTP URL already shows the
    // field-named warning.
    EXPECT_TRUE(fields->urlWarningText().startsWith("API endpoint"));
    // Home and four Right presses put the cursor after "http", where typing "s" makes the URL
    // HTTPS and clears the warning.
    QTest::keyClick(fields->urlField(), Qt::Key_Home);
    QTest::keyClick(fields->urlField(), Qt::Key_Right);
    QTest::keyClick(fields->urlField(), Qt::Key_Right);
    QTest::keyClick(fields->urlField(), Qt::Key_Right);
    QTest::keyClick(fields->urlField(), Qt::Key_Right);
    QTest::keyClicks(fields->urlField(), "s"); // https now
    EXPECT_EQ(sheet->state().url, "https://example.co");
    EXPECT_EQ(fields->urlWarning(), nullptr);
    // Deleting that s brings the warning straight back.
    QTest::keyClick(fields->urlField(), Qt::Key_Backspace);
    EXPECT_NE(fields->urlWarning(), nullptr);
    fields->urlField()->selectAll();
    type(fields->urlField(), "a b");
    EXPECT_EQ(fields->urlWarningText(), "Enter a valid API endpoint.");

    QStringList labels;
    // Only checkable actions that are not separators are interval choices, and their labels must
    // come in this order.
    for (QAction *action : fields->intervalPicker()->popup()->actions())
        if (!action->isSeparator() && action->isCheckable())
            labels << action->text();
    EXPECT_EQ(labels, (QStringList { "30 seconds", "1 minute", "5 minutes", "15 minutes", "30 minutes", "1 hour",
                                     "3 hours", "6 hours", "12 hours", "24 hours" }));
    // Emitting activated picks a value without opening the menu. The interval changes while the
    // URL text stays exactly as typed, even though it is invalid.
    emit fields->intervalPicker()->activated(int(RefreshInterval::sixHours));
    EXPECT_EQ(sheet->state().refreshInterval, RefreshInterval::sixHours);
    EXPECT_EQ(sheet->state().url, "a b");
}

TEST_F(PushEndpointsTest, RowsCommandAndCopies)
{
    open();
    choose(CardCategory::push);
    type(sheet->nameField(), "Claude Code");
    auto *section = sheet->part<PushEndpointsSection>();
    ASSERT_TRUE(section && shown(SheetSection::pushEndpoints));
    // No server in this process: the rows still show, with the server's values as they are.
    const std::vector<PushEndpointRowModel> expected = pushEndpointRows(0, {}, {}, "claude-code");
    ASSERT_EQ(section->rows().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(section->rows()[i]->label().toStdString(), expected[i].label);
        EXPECT_EQ(section->rows()[i]->copyButton()->value(), expected[i].value);
        EXPECT_TRUE(section->rows()[i]->isVisible());
    }
    EXPECT_EQ(section->example()->commandText().toStdString(), examplePushCommand(0, "claude-code"));
    EXPECT_FALSE(section->example()->isExpanded());
    click(section->example()->header());
    EXPECT_TRUE(section->example()->isExpanded());

    // Two copies 1 s apart: the feedback ends 1.5 s after the first.
    CopyButton *copy = section->rows()[0]->copyButton();
    click(copy);
    EXPECT_EQ(clipboard.text(), "http://localhost:0/push/claude-code");
    // The scheduler only moves when advanced, so the feedback timing is exact.
    scheduler.advance(1000ms);
    click(copy);
    EXPECT_TRUE(copy->isShowingCopied());
    scheduler.advance(500ms);
    EXPECT_FALSE(copy->isShowingCopied());

    // The example block's own copy button copies the full multi-line command.
    click(section->example()->copyButton());
    EXPECT_EQ(clipboard.text(), examplePushCommand(0, "claude-code"));
}

TEST_F(PushEndpointsTest, SaysWhenNothingListensAndWhereToTurnItOn)
{
    // A fresh setup: the server is off (it is never started here, so nothing binds a port).
    FakePushTarget target;
    ClaudeCodeSessionStore claude;
    GeminiSessionStore gemini;
    LocalPushServer server({ defaults, target, nullptr, claude, gemini, clock });
    ASSERT_FALSE(server.serverEnabled());
    // Set before open() so the sheet reads this server's switches and port instead of having no
    // server.
    pushServer = &server;
    open();
    choose(CardCategory::push);
    type(sheet->nameField(), "Build");
    auto *section = sheet->part<PushEndpointsSection>();
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->serverNote()->isVisible());
    // A fresh server has the master switch off and every transport on, and the note must equal the
    // model's text for exactly that.
    EXPECT_EQ(section->serverNoteText().toStdString(),
              pushEndpointsServerNote({ false, true, true, true, std::nullopt }));
    EXPECT_TRUE(section->serverNoteText().contains("Settings \u2192 General \u2192 Local Push Server"));
    // The addresses still show, with the port they will have.
    EXPECT_EQ(section->rows()[0]->copyButton()->value(), "http://localhost:9876/push/build");
    // Sized to the sheet's fixed size so the saved artefact shows the section as laid out.
    sheet->resize(AddEditCardSheet::kWidth, AddEditCardSheet::kHeight);
    QApplication::processEvents();
    section->grab().save(artefact("push_endpoints_server_off.png"));

    // The note follows the server while the sheet is open.
    server.setServerEnabled(true);
    server.setHttpServerEnabled(false);
    // The section re-reads the server when changed is emitted, so each setter pair is followed by
    // the signal.
    emit server.changed();
    EXPECT_EQ(section->serverNoteText().toStdString(),
              pushEndpointsServerNote({ true, false, true, true, std::nullopt }));
    server.setHttpServerEnabled(true);
    emit server.changed();
    // With every switch on and no problem, the note widget is hidden, not just emptied.
    EXPECT_FALSE(section->serverNote()->isVisible());
}

TEST_F(PushEndpointsTest, AStoredIdentifierIsShownQuotedAndSavedAsItIs)
{
    // The stored identifier is one the cleaner would change, yet the field and the quoted example
    // command show it verbatim.
    open(makeCard("Made elsewhere", CardSource::push("My_Card")));
    auto *field = sheet->part<PushIdentifierField>()->field();
    EXPECT_EQ(field->text(), "My_Card");
    EXPECT_EQ(sheet->part<PushEndpointsSection>()->example()->commandText().toStdString(),
              examplePushCommand(0, "My_Card"));
    // Typing into the name field of a stored push card leaves the identifier as loaded, and Save
    // writes it back unchanged.
    type(sheet->nameField(), " renamed");
    EXPECT_EQ(field->text(), "My_Card");
    click(sheet->saveButton());
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_TRUE(saved[0].source.pushIdentifier());
    EXPECT_EQ(*saved[0].source.pushIdentifier(), "My_Card");
}

TEST_F(FileWatchSectionTest, PickingCancellingAndTheLastConfirmedPanel)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.json"), b = dir.filePath("b.json");
    for (const QString &path : { a, b }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    HeldFilePicker held;
    // The held picker replaces the fixture's, so two browse clicks leave two panels open at once.
    files.setFilePicker(&held);
    open();
    choose(PullSourceType::fileWatch);
    auto *fields = sheet->part<FileWatchFields>();
    // Until a file is confirmed, both the parsing-mode section and the access row stay hidden.
    EXPECT_FALSE(shown(SheetSection::parsingMode));
    EXPECT_FALSE(fields->accessRow()->isVisible());

    click(fields->browseButton());
    click(fields->browseButton());
    ASSERT_EQ(held.pending.size(), 2u);
    EXPECT_EQ(held.shown[0].message, "Select a file to watch");
    // The second panel answers first, then the first panel's answer arrives later and replaces it.
    held.pending[1](b.toStdString());
    held.pending[0](a.toStdString()); // confirmed last: wins
    EXPECT_EQ(sheet->state().fileWatchPath, a.toStdString());
    // One confirmed pick updates the path, the bookmark data, the parsing section, the access row
    // and the path label together.
    EXPECT_TRUE(sheet->state().fileWatchBookmarkData);
    EXPECT_TRUE(shown(SheetSection::parsingMode));
    EXPECT_TRUE(fields->accessRow()->isVisible());
    EXPECT_EQ(fields->pathLabel()->text(), a);

    click(fields->browseButton());
    held.pending[2](std::nullopt); // cancelled: the earlier pick stays
    EXPECT_EQ(sheet->state().fileWatchPath, a.toStdString());

    // An answer after the sheet closed changes nothing and touches nothing.
    click(fields->browseButton());
    // The last answer arrives after the sheet is destroyed; the test has no check beyond reaching
    // its end.
    sheet.reset();
    held.pending[3](b.toStdString());
}

TEST_F(FileWatchSectionTest, LineLimitAndModeSwitchesKeepTheValues)
{
    // A raw-mode file card with a stored limit of 7, which is not one of the menu entries.
    CardConfig card = makeCard("Log", CardSource::pull(PullMode::file));
    card.fileWatchPath = "/var/log/x.log";
    card.fileWatchBookmarkData = std::vector<std::uint8_t> { 1, 2 };
    card.fileWatchLineLimit = 7;
    card.fileWatchParsingMode = FileWatchParsingMode::raw;
    open(card);
    auto *mode = sheet->part<ParsingModeSection>();
    ASSERT_TRUE(shown(SheetSection::parsingMode));
    EXPECT_EQ(mode->lineLimitCaption()->text(), "Display first 7 lines");
    EXPECT_EQ(sheet->state().fileWatchLineLimit, 7);

    const struct
    {
        qint64 menu;
        std::optional<std::int64_t> stored;
        const char *caption;
    } choices[] = { { 0, std::nullopt, "Display entire file" },
                    { 1, 1, "Display first 1 line" },
                    { 20, 20, "Display first 20 lines" } };
    for (const auto &c : choices) {
        // The menu carries its values as qint64 in a QVariant. Choosing 0 clears the stored limit.
        emit mode->lineLimitPicker()->activated(QVariant::fromValue(c.menu));
        EXPECT_EQ(sheet->state().fileWatchLineLimit, c.stored);
        EXPECT_EQ(mode->lineLimitCaption()->text(), c.caption);
    }

    // Segment 0 is the mode with the line limit; the JSONPath mode hides that block.
    click(mode->modes()->segment(1)); // JSONPath
    EXPECT_FALSE(mode->lineLimitBlock()->isVisible());
    type(mode->jsonPathField(), "$.a");
    click(mode->modes()->segment(3)); // Markdown: only the picker and its description
    EXPECT_FALSE(mode->jsonPathBlock()->isVisible() || mode->itemsBlock()->isVisible());
    EXPECT_EQ(mode->description()->text(), "Parse markdown checkboxes as checklist");
    // Switching modes hides blocks but keeps their values: the last chosen limit of 20 and the
    // typed JSONPath return when their modes come back.
    click(mode->modes()->segment(0));
    EXPECT_EQ(mode->lineLimitCaption()->text(), "Display first 20 lines");
    click(mode->modes()->segment(1));
    EXPECT_EQ(mode->jsonPathField()->text(), "$.a");
}

TEST_F(ScriptSectionTest, PickedFileNoteAndCopyPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cpu.30s.py");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Owner read and write only, so the first note after picking says the script may not be
    // executable.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The fixture's picker answers with this path as soon as browse is clicked.
    picker.answer = path.toStdString();
    open();
    choose(PullSourceType::script);
    auto *fields = sheet->part<ScriptFields>();
    EXPECT_FALSE(fields->copyPathButton()->isVisible());
    click(fields->browseButton());
    ASSERT_EQ(picker.shown.size(), 1u);
    EXPECT_EQ(picker.shown[0].message, "Select a script to execute");
    // Script kinds of this system only; executables often have no extension.
    EXPECT_EQ(picker.shown[0].nameFilters,
              (std::vector<std::string> { "Scripts (*.sh *.bash *.zsh *.py *.rb *.pl)", "All files (*)" }));
    // Picking cpu.30s.py fills the empty name as Cpu in both the state and the field, and sets a
    // thirty-second interval.
    EXPECT_EQ(sheet->state().name, "Cpu");
    EXPECT_EQ(sheet->nameField()->text(), "Cpu");
    EXPECT_EQ(sheet->state().scriptRefreshInterval, RefreshInterval::thirtySeconds);
    EXPECT_EQ(fields->executableText()->text(), "Script may not be executable (chmod +x)");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An empty edit makes the sheet refresh, which re-checks the permission and updates the note.
    sheet->editState([](CardEditorState &) {});
    EXPECT_EQ(fields->executableText()->text(), "Script is executable");

    click(fields->copyPathButton());
    EXPECT_EQ(clipboard.text(), path.toStdString());
    // The tooltip carries the full path, temporary folder included.
    EXPECT_EQ(fields->pathLabel()->toolTip().contains(dir.path()), true);
}

TEST_F(AuthSectionsTest, TypesKeepTheirValuesAndSecretsAreMasked)
{
    // A known worker host makes the worker note appear under request auth.
    workerHosts = { "worker.example.net" };
    open();
    auto *auth = sheet->part<AuthenticationSection>();
    // Segment 0 is the starting type; segments 1, 2 and 3 are basic, bearer and OAuth2, which the
    // field names below bear out.
    EXPECT_EQ(auth->picker()->currentIndex(), 0);
    EXPECT_TRUE(auth->group()->findChild<QWidget *>("workerNote"));

    click(auth->picker()->segment(1));
    type(auth->field("basicUsername"), "user");
    type(auth->field("basicPassword"), "dummy-pass");
    click(auth->picker()->segment(2));
    // Only the chosen type's fields exist, so basic's fields are gone under bearer, yet their
    // typed values return when basic is chosen again.
    EXPECT_EQ(auth->field("basicUsername"), nullptr);
    type(auth->field("bearerToken"), "dummy-token");
    click(auth->picker()->segment(1));
    EXPECT_EQ(auth->field("basicUsername")->text(), "user");
    EXPECT_EQ(auth->field("basicPassword")->text(), "dummy-pass");
    // The OAuth2 info row and the token URL warning are looked up by name, so finding them or not
    // means they were built or not.
    EXPECT_FALSE(auth->group()->findChild<QWidget *>("oauth2InfoRow"));

    click(auth->picker()->segment(3));
    EXPECT_TRUE(auth->group()->findChild<QWidget *>("oauth2InfoRow"));
    type(auth->field("oauth2TokenURL"), "http://auth.example.com/t");
    EXPECT_TRUE(auth->group()->findChild<QWidget *>("tokenURLWarning"));
    auth->field("oauth2TokenURL")->selectAll();
    type(auth->field("oauth2TokenURL"), "https://auth.example.com/t");
    EXPECT_FALSE(auth->group()->findChild<QWidget *>("tokenURLWarning"));
    type(auth->field("oauth2ClientSecret"), "dummy-secret");

    auto *action = sheet->part<ActionAuthenticationSection>();
    click(action->picker()->segment(1));
    type(action->field("actionBasicPassword"), "dummy-action");
    click(action->picker()->segment(2));
    type(action->field("actionBearerToken"), "dummy-action-token");

    // Secret fields are found by object name anywhere in the sheet. Each must be in password mode,
    // with no tooltip or accessible name set.
    const char *secrets[] = { "oauth2ClientSecret", "actionBearerToken" };
    for (const char *name : secrets) {
        QLineEdit *field = sheet->findChild<QLineEdit *>(name);
        ASSERT_TRUE(field) << name;
        EXPECT_EQ(field->echoMode(), QLineEdit::Password) << name;
        EXPECT_TRUE(field->toolTip().isEmpty() && field->accessibleName().isEmpty()) << name;
    }
    // Going back to basic rebuilds the password fields, and they are masked again.
    click(auth->picker()->segment(1));
    click(action->picker()->segment(1));
    for (const char *name : { "basicPassword", "actionBasicPassword" })
        EXPECT_EQ(sheet->findChild<QLineEdit *>(name)->echoMode(), QLineEdit::Password) << name;
    click(auth->picker()->segment(2));
    EXPECT_EQ(auth->field("bearerToken")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(auth->field("bearerToken")->text(), "dummy-token");
}

TEST_F(AuthSectionsTest, ActionHelpTextNoteAndAStoredOAuth2Type)
{
    workerHosts = { "worker.example.net" };
    open();
    auto *action = sheet->part<ActionAuthenticationSection>();
    EXPECT_EQ(action->helpLine()->text(), "Actions inherit card auth by default. Set custom auth to override.");
    // The worker note shows while actions inherit the card's auth; picking a custom type for
    // actions hides it.
    EXPECT_TRUE(action->workerNote()->isVisible());
    choose(CardCategory::push);
    EXPECT_EQ(action->helpLine()->text(), "Auth applied to action HTTP requests.");
    click(action->picker()->segment(1));
    EXPECT_FALSE(action->workerNote()->isVisible());

    // A stored action auth of OAuth2, which the action picker does not offer: no segment is
    // selected, the note is hidden and no fields are built.
    CardConfig card = makeCard("Stored");
    card.actionAuth = ActionAuthConfig {};
    card.actionAuth->authType = AuthType::oauth2;
    open(card);
    action = sheet->part<ActionAuthenticationSection>();
    EXPECT_EQ(action->picker()->currentIndex(), -1);
    EXPECT_FALSE(action->workerNote()->isVisible());
    EXPECT_TRUE(action->group()->findChildren<QLineEdit *>().isEmpty());
}

// Without a keyring a secret is kept only in memory: each secret field says so under it.
TEST_F(AuthSectionsTest, WithoutAKeyringEachSecretFieldSaysItLastsUntilQuit)
{
    const QString note = "No keyring is available: this secret lasts until Quillpane quits";
    // The fields followed, in their group's column, by the note.
    const auto notes = [&](QWidget *group) {
        std::vector<QWidget *> order;
        const std::function<void(QLayout *)> walk = [&](QLayout *layout) {
            for (int i = 0; i < layout->count(); ++i) {
                if (QWidget *widget = layout->itemAt(i)->widget())
                    order.push_back(widget);
                else if (QLayout *inner = layout->itemAt(i)->layout())
                    walk(inner);
            }
        };
        walk(group->layout());
        std::vector<std::string> out;
        // Starts at 1 because a note must have a field before it.
        for (std::size_t i = 1; i < order.size(); ++i) {
            if (order[i]->objectName() != "noKeyringNote")
                continue;
            const QList<QLabel *> labels = order[i]->findChildren<QLabel *>();
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == note; }));
            out.push_back(order[i - 1]->objectName().toStdString());
        }
        return out;
    };
    for (const bool available : { false, true }) {
        SCOPED_TRACE(available);
        // With a keyring no note may appear; without one, each secret field must be followed by
        // exactly one note.
        secrets.available = available;
        open();
        auto *auth = sheet->part<AuthenticationSection>();
        auto *action = sheet->part<ActionAuthenticationSection>();
        const std::vector<std::string> none;
        // Turns the names into the expected list only when no keyring is available, and into an
        // empty list otherwise.
        const auto expect = [&](std::vector<std::string> names) { return available ? none : names; };

        click(auth->picker()->segment(1));
        EXPECT_EQ(notes(auth->group()), expect({ "basicPassword" }));
        click(auth->picker()->segment(2));
        EXPECT_EQ(notes(auth->group()), expect({ "bearerToken" }));
        click(auth->picker()->segment(3));
        EXPECT_EQ(notes(auth->group()), expect({ "oauth2ClientSecret" }));
        click(action->picker()->segment(1));
        EXPECT_EQ(notes(action->group()), expect({ "actionBasicPassword" }));
        click(action->picker()->segment(2));
        EXPECT_EQ(notes(action->group()), expect({ "actionBearerToken" }));
    }
}

TEST_F(MenuBarCloudSectionTest, CloudSyncBadgesAndTextColours)
{
    open();
    choose(CardCategory::push);
    EXPECT_FALSE(shown(SheetSection::cloudSync)); // signed out

    auto *menu = sheet->part<MenuBarAppearanceSection>();
    EXPECT_FALSE(menu->badgeBlock()->isVisible());
    // Badge colours appear only once the menu-bar toggle is on, and the text colour block only
    // once a badge colour other than none is picked.
    click(menu->menuBarToggle());
    EXPECT_TRUE(menu->badgeBlock()->isVisible());
    EXPECT_TRUE(menu->badgeSwatch("")->isChecked());
    EXPECT_FALSE(menu->textBlock()->isVisible());
    click(menu->badgeSwatch("green"));
    EXPECT_EQ(sheet->state().defaultMenuBarBackground, "green");
    EXPECT_TRUE(menu->textBlock()->isVisible());
    EXPECT_TRUE(menu->textSwatch("")->isChecked());
    click(menu->textSwatch("white"));
    click(menu->badgeSwatch("")); // "None" hides the text block and keeps the text colour
    EXPECT_FALSE(menu->textBlock()->isVisible());
    EXPECT_EQ(sheet->state().defaultMenuBarTextColor, "white");
    type(sheet->nameField(), "Badge");
    click(sheet->saveButton());
    ASSERT_EQ(saved.size(), 1u);
    // With None chosen, the saved card has no background, even though white is still the text
    // colour in the state.
    EXPECT_EQ(saved[0].defaultMenuBarBackground, std::nullopt);

    CardConfig pink = makeCard("Pink", CardSource::push("pink"));
    pink.defaultMenuBar = true;
    pink.defaultMenuBarBackground = "pink";
    open(pink);
    menu = sheet->part<MenuBarAppearanceSection>();
    // A stored colour that has no swatch checks none of them, yet it still counts as a badge and
    // shows the text block.
    for (const char *name : { "", "green", "red", "orange", "blue", "purple" })
        EXPECT_FALSE(menu->badgeSwatch(name)->isChecked()) << name;
    EXPECT_TRUE(menu->textBlock()->isVisible());
}

TEST_F(MenuBarCloudSectionTest, CloudSyncShowsForPushCardsWhileSignedIn)
{
    // A saved API token makes the settings signed in, which cloud sync needs before it shows.
    settings->saveAPIToken(std::string("dummy-api-token"));
    ASSERT_TRUE(settings->isLoggedIn());
    open();
    // Cloud sync appears for push cards only, so it shows once push is chosen.
    EXPECT_FALSE(shown(SheetSection::cloudSync));
    choose(CardCategory::push);
    ASSERT_TRUE(shown(SheetSection::cloudSync));
    auto *cloud = sheet->part<CloudSyncSection>();
    EXPECT_EQ(cloud->caption()->text(), "Data stays on this computer only");
    click(cloud->toggle());
    EXPECT_TRUE(sheet->state().syncToCloud);
    EXPECT_EQ(cloud->caption()->text(), "Push data will propagate to other devices");
}

TEST_F(HeadersExtractionsTest, HeaderRowsAreKeptById)
{
    open();
    auto *headers = sheet->part<CustomHeadersSection>();
    EXPECT_TRUE(headers->emptyState()->isVisible());
    click(headers->addButton());
    click(headers->addButton());
    ASSERT_EQ(headers->rows().size(), 2u);
    QWidget *first = headers->rows()[0];
    // Both rows get the same key, so rows can only be told apart by id.
    for (QWidget *row : headers->rows()) {
        type(row->findChild<QLineEdit *>("headerKey"), "X-Same");
        type(row->findChild<QLineEdit *>("headerValue"), "1");
    }
    // Typing appends, giving "12" in the second row while the first keeps "1".
    type(headers->rows()[1]->findChild<QLineEdit *>("headerValue"), "2");
    EXPECT_EQ(sheet->state().headers[0].value, "1");
    EXPECT_EQ(sheet->state().headers[1].value, "12");
    EXPECT_EQ(headers->rows()[0], first); // never rebuilt
    const Uuid firstId = sheet->state().headers[0].id;
    // Events are processed before checking; the header left must be the first, with its original
    // id.
    QTest::mouseClick(headers->rows()[1]->findChild<QAbstractButton *>("removeHeaderButton"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(sheet->state().headers.size(), 1u);
    EXPECT_EQ(sheet->state().headers[0].id, firstId);
    ASSERT_EQ(headers->rows().size(), 1u);
    EXPECT_EQ(headers->rows()[0]->findChild<QLineEdit *>("headerKey")->text(), "X-Same");
    // Removing the last row brings the empty state back.
    QTest::mouseClick(headers->rows()[0]->findChild<QAbstractButton *>("removeHeaderButton"), Qt::LeftButton);
    EXPECT_TRUE(headers->emptyState()->isVisible());
}

TEST_F(HeadersExtractionsTest, ExtractionRowsColumnsWarningsAndTheTester)
{
    std::vector<JSONPathTestArguments> testerCalls;
    // The tester records its arguments, answers with a chosen path and dismisses itself, all
    // before it returns.
    tester = [&](QWidget *, const JSONPathTestArguments &args, std::function<void(const std::string &)> use,
                 std::function<void()> dismiss) {
        testerCalls.push_back(args);
        use("$.chosen");
        dismiss();
    };
    open();
    auto *section = sheet->part<ResponseExtractionSection>();
    EXPECT_TRUE(section->emptyState()->isVisible());
    click(section->addButton());
    // One extraction shows no columns row; three do.
    EXPECT_FALSE(section->columnsRow()->isVisible());
    click(section->addButton());
    click(section->addButton());
    EXPECT_TRUE(section->columnsRow()->isVisible());
    const auto &list = sheet->state().jsonPathExtractions;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(list[0].id, list[1].id);
    // Segment 2 gives three columns.
    click(section->columnsPicker()->segment(2));
    EXPECT_EQ(sheet->state().jsonPathColumns, 3);

    // Typing in one row touches only its own path and leaves id, colour and rules alone.
    JSONPathExtractionRowView *row = section->rows()[1];
    // Colour and rules are set directly in the state, so the typing below can be shown not to
    // touch them.
    sheet->editState([](CardEditorState &s) {
        s.jsonPathExtractions[1].color = "red";
        s.jsonPathExtractions[1].displayRules = { DisplayRule {} };
    });
    const JSONPathExtraction before = sheet->state().jsonPathExtractions[1];
    type(row->field("path"), "$.v");
    EXPECT_EQ(row->field("icon")->placeholderText(), "Symbol");
    type(row->field("icon"), "bolt");
    // clear() emits no textEdited, so the signal is sent by hand to act as the user emptying the
    // field.
    row->field("icon")->clear();
    emit row->field("icon")->textEdited(QString());
    click(row->menuBarBox());
    type(row->field("menuBarTextColor"), " ");
    const JSONPathExtraction after = sheet->state().jsonPathExtractions[1];
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.displayRules, before.displayRules);
    EXPECT_EQ(after.path, "$.v");
    // The emptied icon is stored as absent, while the lone space in the text colour is kept, as
    // optionalFieldText does.
    EXPECT_EQ(after.icon, std::nullopt);
    EXPECT_EQ(after.menuBarTextColor, " ");
    EXPECT_EQ(sheet->state().jsonPathExtractions[0].path, "");
    EXPECT_EQ(section->rows()[1], row);

    // The reasons and the warning.
    EXPECT_EQ(row->testButton()->toolTip(), "Enter an API endpoint first");
    EXPECT_FALSE(row->testButton()->isEnabled());
    EXPECT_FALSE(section->testWarning()->isVisible());
    // A remote plain-HTTP URL changes the reason and shows the section warning. HTTPS enables the
    // button, while the row with no path still asks for one.
    type(sheet->part<RemoteApiFields>()->urlField(), "http://example.com");
    EXPECT_EQ(row->testButton()->toolTip(), "JSONPath testing requires an HTTPS URL or localhost");
    EXPECT_TRUE(section->testWarning()->isVisible());
    sheet->part<RemoteApiFields>()->urlField()->selectAll();
    type(sheet->part<RemoteApiFields>()->urlField(), "https://example.com");
    EXPECT_TRUE(row->testButton()->isEnabled());
    EXPECT_EQ(section->rows()[0]->testButton()->toolTip(), "Enter a JSONPath first");

    // The tester: a new card passes no id; "Use This Path" writes the path and it closes.
    sheet->editState([](CardEditorState &s) {
        s.authType = AuthType::oauth2;
        s.oauth2ClientSecret = "dummy-secret";
    });
    // The tester runs inside the click. A new card passes no card id, the path becomes the
    // tester's answer, and dismissing clears the testing id.
    click(row->testButton());
    ASSERT_EQ(testerCalls.size(), 1u);
    EXPECT_EQ(testerCalls[0].oauth2CardId, std::nullopt);
    EXPECT_EQ(testerCalls[0].oauth2Config->scopes, std::nullopt);
    EXPECT_EQ(testerCalls[0].jsonPath, "$.v");
    EXPECT_EQ(sheet->state().jsonPathExtractions[1].path, "$.chosen");
    EXPECT_EQ(sheet->state().testingExtractionId, std::nullopt);

    // Deleting the middle one keeps the others in order and the columns at 3.
    const Uuid firstId = list[0].id, lastId = list[2].id;
    click(row->deleteButton());
    QApplication::processEvents();
    ASSERT_EQ(sheet->state().jsonPathExtractions.size(), 2u);
    EXPECT_EQ(sheet->state().jsonPathExtractions[0].id, firstId);
    EXPECT_EQ(sheet->state().jsonPathExtractions[1].id, lastId);
    EXPECT_EQ(sheet->state().jsonPathColumns, 3);
}

TEST_F(HeadersExtractionsTest, RowPreviewsTheAccentAndTheColumnsDivider)
{
    open();
    auto *section = sheet->part<ResponseExtractionSection>();
    click(section->addButton());
    EXPECT_FALSE(section->columnsDivider()->isVisible());
    click(section->addButton());
    EXPECT_TRUE(section->columnsDivider()->isVisible());
    // The divider's bottom edge, in its parent's coordinates, must lie above the picker's top
    // mapped into columnsRow.
    EXPECT_LT(section->columnsDivider()->geometry().bottom(),
              section->columnsPicker()->mapTo(section->columnsRow(), QPoint()).y());

    JSONPathExtractionRowView *row = section->rows()[0];
    EXPECT_FALSE(row->iconPreview()->isVisibleTo(row));
    EXPECT_FALSE(row->emojiPreview()->isVisibleTo(row));
    type(row->field("icon"), "bolt.fill");
    // setText emits no textEdited, so the signal is sent explicitly to update the preview.
    row->field("emoji")->setText("🚀");
    emit row->field("emoji")->textEdited("🚀");
    EXPECT_TRUE(row->iconPreview()->isVisibleTo(row));
    EXPECT_EQ(row->iconPreview()->symbol(), "bolt.fill");
    EXPECT_TRUE(row->emojiPreview()->isVisibleTo(row));
    EXPECT_EQ(row->emojiPreview()->text(), "🚀");
    row->field("icon")->clear();
    emit row->field("icon")->textEdited(QString());
    // Clearing the icon hides only its own preview, and the emoji preview stays.
    EXPECT_FALSE(row->iconPreview()->isVisibleTo(row));
    EXPECT_TRUE(row->emojiPreview()->isVisibleTo(row));

    // The test button takes the accent colour only while it can be pressed.
    const auto *test = static_cast<PlainSymbolButton *>(row->testButton());
    // With a URL but no path the button is disabled and grey. A path makes it blue, and switching
    // to plain HTTP disables it and greys it again.
    type(sheet->part<RemoteApiFields>()->urlField(), "https://example.com");
    EXPECT_EQ(test->color(), systemColor(SystemColor::secondary));
    type(row->field("path"), "$.a");
    EXPECT_TRUE(test->isEnabled());
    EXPECT_EQ(test->color(), systemColor(SystemColor::blue));
    sheet->part<RemoteApiFields>()->urlField()->selectAll();
    type(sheet->part<RemoteApiFields>()->urlField(), "http://example.com");
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(test->color(), systemColor(SystemColor::secondary));
}

TEST_F(HeadersExtractionsTest, WithoutATesterTheStandInClosesAtOnce)
{
    open();
    auto *section = sheet->part<ResponseExtractionSection>();
    click(section->addButton());
    type(sheet->part<RemoteApiFields>()->urlField(), "https://example.com");
    type(section->rows()[0]->field("path"), "$.a");
    // With no tester set in the fixture, pressing test leaves no extraction marked as testing and
    // the path as typed.
    click(section->rows()[0]->testButton());
    EXPECT_EQ(sheet->state().testingExtractionId, std::nullopt);
    EXPECT_EQ(sheet->state().jsonPathExtractions[0].path, "$.a");
}

// Every section of each kind filled, light and dark; the form is grabbed whole.
TEST_F(SectionTest, GrabsOfEveryKindFilled)
{
    workerHosts = { "worker.example.net" };
    // Four kinds in two colour schemes give eight grabs, each from a freshly opened sheet.
    const char *kinds[] = { "remote", "push", "file", "script" };
    for (const char *kind : kinds) {
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            open();
            sheet->setPalette(paletteFor(scheme));
            const std::string k = kind;
            // All fields are set in one editState call. The remote kind's plain-HTTP URL also puts
            // its warning into the grab.
            sheet->editState([&](CardEditorState &s) {
                s.name = "Filled " + k;
                s.defaultMenuBar = true;
                s.defaultMenuBarBackground = "green";
                s.defaultMenuBarTextColor = "white";
                s.actionAuthType = AuthType::basic;
                s.actionBasicUsername = "ops";
                s.actionBasicPassword = "dummy";
                if (k == "remote") {
                    s.url = "http://example.com/api/data";
                    s.authType = AuthType::oauth2;
                    s.oauth2TokenURL = "https://auth.example.com/oauth/token";
                    s.oauth2ClientId = "client";
                    s.oauth2ClientSecret = "dummy";
                    s.headers = { { Uuid::random(), "X-Team", "ops" } };
                    JSONPathExtraction a = newExtraction(), b = newExtraction();
                    a.path = "$.cpu";
                    a.title = "CPU";
                    a.format = ValueFormat::percent;
                    b.path = "$.mem";
                    b.menuBar = true;
                    s.jsonPathExtractions = { a, b };
                    s.jsonPathColumns = 2;
                } else if (k == "push") {
                    s.selectedCategory = CardCategory::push;
                    s.pushIdentifier = "filled-push";
                } else if (k == "file") {
                    s.pullSource = PullSourceType::fileWatch;
                    s.fileWatchPath = "/home/user/projects/a/very/long/path/to/some/deeply/nested/status.json";
                    s.fileWatchBookmarkData = std::vector<std::uint8_t> { 1 };
                    s.fileWatchLineLimit = 20;
                } else {
                    s.pullSource = PullSourceType::script;
                    s.scriptPath = "/usr/local/bin/weather.5m.sh";
                }
            });
            // The example command is expanded so the push grab includes it.
            if (k == "push")
                sheet->part<PushEndpointsSection>()->example()->setExpanded(true);
            QApplication::processEvents();
            auto *scroll = sheet->findChild<QScrollArea *>();
            QWidget *form = scroll->widget();
            // The form is resized to its full size hint so the grab covers the whole form rather
            // than the scroll viewport, and the result must be over 720 pixels tall.
            form->resize(form->width(), form->sizeHint().height());
            QApplication::processEvents();
            const QImage image = form->grab().toImage();
            EXPECT_GT(image.height(), 720);
            const QString file = QStringLiteral("add_edit_card_sheet_form_%1_%2.png")
                                     .arg(QLatin1String(kind),
                                          scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(image.save(artefact(file)));
        }
    }
}
