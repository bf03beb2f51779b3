/*
 * Drives the add/edit card sheet through its accessors and checks what it shows and does. It
 * covers sections that follow the category and source, Return and Escape handling, the error
 * banner's timing, the default refresh interval, the OAuth2 secret's load and save order,
 * screenshots in both colour schemes, and the wording of visible text. Each test opens a sheet
 * with the fixture's open(), either for a new card or for a given CardConfig, and a later open()
 * replaces `sheet`. The fixture records saves in `saved` and cancels in `cancels`. editState
 * changes CardEditorState directly, without going through widgets. Banner hides run only when the
 * fixture's `scheduler` is advanced.
 */
#include "ui/config/AddEditCardSheet.h"

#include "ui/config/SheetFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FixtureHTTPServer.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"
#include "ui/config/CardCategoryButton.h"
#include "ui/config/PullSourceButton.h"
#include "ui/config/SheetFieldModels.h"
#include "ui/style/ThemeManager.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/ToneLabel.h"

#include "support/Artefacts.h"
#include "support/DesktopWords.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono_literals;
using quillpane::test::artefact;
using quillpane::test::waitUntil;

namespace {

// Adds nothing to SheetFixture: the sheet, settings, OAuth2 manager, secrets store, scheduler and
// save and cancel records all come from it.
class AddEditCardSheetTest : public SheetFixture
{
};

} // namespace

TEST_F(AddEditCardSheetTest, VisibleSectionsFollowTheState)
{
    // A new card opens at a fixed 520x720 with pull and remoteAPI preselected; shownNames lists
    // the visible sections in top-to-bottom order.
    AddEditCardSheet &s = open();
    EXPECT_EQ(s.size(), QSize(520, 720));
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "cardTypeSection", "cardDetailsSection",
                                                         "menuBarAppearanceSection", "authenticationSection",
                                                         "actionAuthenticationSection", "customHeadersSection",
                                                         "responseExtractionSection", "displayRulesSection" }));
    EXPECT_TRUE(s.categoryButton(CardCategory::pull)->isChecked());
    EXPECT_TRUE(s.sourceButton(PullSourceType::remoteAPI)->isChecked());

    // Push drops authentication, custom headers and response extraction, and hides the pull source
    // buttons.
    QTest::mouseClick(s.categoryButton(CardCategory::push), Qt::LeftButton);
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "cardTypeSection", "cardDetailsSection",
                                                         "menuBarAppearanceSection", "actionAuthenticationSection",
                                                         "displayRulesSection" }));
    EXPECT_FALSE(s.sourceButton(PullSourceType::remoteAPI)->isVisible());

    // Typing the name derives the identifier, which brings the endpoints.
    QTest::keyClicks(s.nameField(), "Claude Code");
    // The name becomes lowercase with the space turned into a hyphen, and the identifier puts the
    // endpoints section at index 2, ahead of menu bar appearance.
    EXPECT_EQ(s.state().pushIdentifier, "claude-code");
    EXPECT_EQ(shownNames()[2], "pushEndpointsSection");

    QTest::mouseClick(s.categoryButton(CardCategory::pull), Qt::LeftButton);
    // A file watch source with no path shows the same five sections as a push card without an
    // identifier; setting a path adds parsingModeSection at index 3.
    QTest::mouseClick(s.sourceButton(PullSourceType::fileWatch), Qt::LeftButton);
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "cardTypeSection", "cardDetailsSection",
                                                         "menuBarAppearanceSection", "actionAuthenticationSection",
                                                         "displayRulesSection" }));
    s.editState([](CardEditorState &st) { st.fileWatchPath = "/tmp/a.json"; });
    EXPECT_EQ(shownNames()[3], "parsingModeSection");

    // An existing push card shows no cardTypeSection, and its endpoints follow the details at once
    // because the identifier is already set.
    open(makeCard("Pushed", CardSource::push("pushed")));
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "cardDetailsSection", "pushEndpointsSection",
                                                         "menuBarAppearanceSection", "actionAuthenticationSection",
                                                         "displayRulesSection" }));
    // Editing labels the button "Save Changes", where a new card gets "Add Card".
    EXPECT_EQ(sheet->saveButton()->text(), "Save Changes");
    EXPECT_EQ(sheet->nameField()->text(), "Pushed");
}

TEST_F(AddEditCardSheetTest, EscapeCancelsAndReturnSavesOnlyWhileEnabled)
{
    AddEditCardSheet &s = open();
    EXPECT_EQ(s.saveButton()->text(), "Add Card");
    // Save is the default button so Return reaches it; cancel is not autoDefault, so focusing it
    // does not take Return over.
    EXPECT_TRUE(s.saveButton()->isDefault());
    EXPECT_FALSE(s.cancelButton()->autoDefault());
    EXPECT_EQ(s.closeButton()->accessibleName(), "Close");

    // With no name, Return does nothing: save stays disabled, nothing is recorded and no error
    // banner appears.
    QTest::keyClick(s.nameField(), Qt::Key_Return);
    EXPECT_FALSE(s.saveButton()->isEnabled());
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(s.errorBanner()->isHidden());

    QTest::keyClicks(s.nameField(), "Status");
    // A name and a URL are enough to enable save for a remoteAPI pull card.
    s.editState([](CardEditorState &st) { st.url = "https://status.example.com"; });
    ASSERT_TRUE(s.saveButton()->isEnabled());
    QTest::keyClick(s.nameField(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Status");
    EXPECT_EQ(saved[0].url, "https://status.example.com");

    // Escape, the close button and the cancel button each count one cancel, for 1 + 1 + 1 = 3, and
    // none of them saves.
    QTest::keyClick(&s, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    QTest::mouseClick(s.closeButton(), Qt::LeftButton);
    QTest::mouseClick(s.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 3);
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(AddEditCardSheetTest, SwitchingTheSourceKeepsTheURL)
{
    AddEditCardSheet &s = open();
    QTest::keyClicks(s.nameField(), "API");
    s.editState([](CardEditorState &st) { st.url = "https://api.example.com/v1"; });
    // Moving to script keeps the state's url, so moving back to remoteAPI restores it without
    // retyping.
    QTest::mouseClick(s.sourceButton(PullSourceType::script), Qt::LeftButton);
    EXPECT_EQ(s.state().pullSource, PullSourceType::script);
    EXPECT_FALSE(s.saveButton()->isEnabled()); // no script chosen
    QTest::mouseClick(s.sourceButton(PullSourceType::remoteAPI), Qt::LeftButton);
    EXPECT_EQ(s.state().url, "https://api.example.com/v1");
    QTest::mouseClick(s.saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].url, "https://api.example.com/v1");
}

TEST_F(AddEditCardSheetTest, SigningInOrOutFlipsCloudSyncAtOnce)
{
    open(makeCard("Pushed", CardSource::push("pushed")));
    // The cloud sync section follows the stored API token at once, with no reopening of the sheet.
    const auto cloudShown = [this] { return !sheet->section(SheetSection::cloudSync)->isHidden(); };
    EXPECT_FALSE(cloudShown());
    settings->saveAPIToken(std::string("dummy-token"));
    EXPECT_TRUE(cloudShown());
    settings->saveAPIToken(std::nullopt);
    EXPECT_FALSE(cloudShown());
}

// Every failure schedules its own hide and none is cancelled: the banner shows the second
// message and goes 3 s after the first.
TEST_F(AddEditCardSheetTest, TwoFailuresTwoSecondsApart)
{
    AddEditCardSheet &s = open();
    s.editState([](CardEditorState &st) {
        st.name = "API";
        // "a b" fails URL validation, which gives the first message.
        st.url = "a b";
    });
    QTest::mouseClick(s.saveButton(), Qt::LeftButton);
    EXPECT_FALSE(s.errorBanner()->isHidden());
    EXPECT_EQ(s.errorLabel()->text(), "Please enter a valid URL");
    // Trace: the first hide is due at 3000 ms. The second failure at 2000 ms schedules one for
    // 5000 ms. After 2999 ms the banner still shows, and at 3000 ms the first timer hides it even
    // though it now carries the second message.
    scheduler.advance(2000ms);
    s.editState([](CardEditorState &st) { st.url = "http://api.example.com"; });
    QTest::mouseClick(s.saveButton(), Qt::LeftButton);
    EXPECT_EQ(s.errorLabel()->text(), "API endpoint must use HTTPS unless it targets localhost");
    scheduler.advance(999ms);
    EXPECT_FALSE(s.errorBanner()->isHidden());
    scheduler.advance(1ms);
    EXPECT_TRUE(s.errorBanner()->isHidden());
    EXPECT_EQ(s.state().url, "http://api.example.com"); // a failure keeps what was typed
    EXPECT_TRUE(saved.empty());
}

TEST_F(AddEditCardSheetTest, ANewCardTakesTheDefaultRefreshInterval)
{
    // A stored default of 45 seconds comes out as RefreshInterval::thirtySeconds in the new card's
    // state.
    settings->setDefaultRefreshInterval(45);
    AddEditCardSheet &s = open();
    EXPECT_EQ(s.state().refreshInterval, RefreshInterval::thirtySeconds);
}

// The new secret is in the keychain and the old token gone when onSave runs, so the card's
// first fetch after it is added or updated gets a token with the new secret.
TEST_F(AddEditCardSheetTest, TheSecretIsStoredAndTheTokenDroppedBeforeOnSave)
{
    int issued = 0;
    // The server numbers each token it issues by request count, so "tok-2" shows that a second
    // token request was made after the edit.
    FixtureHTTPServer server([&issued](const FixtureRequest &) {
        ++issued;
        return FixtureResponse::json(200, R"({"access_token":"tok-)" + QByteArray::number(issued) +
                                              R"(","token_type":"Bearer","expires_in":3600})");
    });
    ASSERT_TRUE(server.start());
    const CardConfig card = oauth2Card(server.url("/token").toStdString());
    add(*cards, card);
    oauth2.saveClientSecret("dummy-old", card.id);
    std::optional<std::string> token;
    // Primes the manager with a token fetched using the old secret.
    oauth2.getToken(card.id, *card.oauth2Config, nullptr, [&](auto r) { token = r.value; });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    EXPECT_EQ(token, "tok-1");

    AddEditCardSheet &s = open(card);
    // The sheet reads the stored secret after opening, not within open(), so the test waits for it
    // to arrive.
    ASSERT_TRUE(waitUntil([&] { return !s.state().oauth2ClientSecret.empty(); }));
    EXPECT_TRUE(s.state().oauth2ClientSecret == "dummy-old");
    s.editState([](CardEditorState &st) { st.oauth2ClientSecret = "dummy-new"; });

    std::optional<std::string> storedAtSave;
    std::optional<std::string> tokenAtSave;
    // Runs inside onSave and blocks there until a token comes back, so it sees the keychain and
    // token cache exactly as they are at that moment.
    duringSave = [&](const CardConfig &c) {
        storedAtSave = oauth2.loadClientSecret(c.id);
        oauth2.getToken(c.id, *c.oauth2Config, nullptr, [&](auto r) { tokenAtSave = r.value; });
        waitUntil([&] { return tokenAtSave.has_value(); });
    };
    QTest::mouseClick(s.saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, card.id);
    EXPECT_TRUE(storedAtSave == "dummy-new");
    EXPECT_EQ(tokenAtSave, "tok-2");
    // Only two token requests were made, the priming one and the one inside onSave, and the second
    // carries the new secret.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests[1].body.contains("client_secret=dummy-new"));
}

TEST_F(AddEditCardSheetTest, ALateSecretKeepsTypedText)
{
    const CardConfig card = oauth2Card("https://auth.example.com/token");
    oauth2.saveClientSecret("dummy-stored", card.id);

    AddEditCardSheet &s = open(card);
    // The stored secret arrives only after events are processed, so a value typed before then is
    // kept and the late load does not overwrite it.
    EXPECT_TRUE(s.state().oauth2ClientSecret.empty()); // not read yet
    s.editState([](CardEditorState &st) { st.oauth2ClientSecret = "dummy-typed"; });
    QApplication::processEvents();
    EXPECT_TRUE(s.state().oauth2ClientSecret == "dummy-typed");

    // A fresh sheet that nothing is typed into does take the stored secret once events run.
    open(card);
    QApplication::processEvents();
    EXPECT_TRUE(sheet->state().oauth2ClientSecret == "dummy-stored");

    // A card that is not OAuth2 never reads the OAuth2 item.
    CardConfig plain = card;
    plain.authType = AuthType::none;
    open(plain);
    QApplication::processEvents();
    EXPECT_TRUE(sheet->state().oauth2ClientSecret.empty());
}

// Closing the sheet before its secret is read: the read never happens and nothing is touched.
TEST_F(AddEditCardSheetTest, ClosingBeforeTheSecretLoadReturns)
{
    const CardConfig card = oauth2Card("https://auth.example.com/token");
    oauth2.saveClientSecret("dummy-stored", card.id);
    // Snapshots the secrets store so the test can show that the closed sheet neither writes nor
    // deletes anything.
    const auto itemsBefore = secrets.items;
    open(card);
    // Destroys the sheet before its queued secret read can run; the two event passes flush that
    // read and anything it might post.
    sheet.reset();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(secrets.items == itemsBefore);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(cancels, 0);
}

TEST_F(AddEditCardSheetTest, Grabs)
{
    // Four sheet variants in two colour schemes give eight images.
    const struct
    {
        const char *name;
        std::optional<CardConfig> config;
        CardCategory category;
    } sheets[] = {
        { "add_pull", std::nullopt, CardCategory::pull },
        { "add_push", std::nullopt, CardCategory::push },
        { "edit_pull", makeCard("Server Status"), CardCategory::pull },
        { "edit_push", makeCard("Claude Code", CardSource::push("claude-code")), CardCategory::push },
    };
    for (const auto &entry : sheets) {
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            // Each pass opens a fresh sheet, so the palette and typed text do not carry over
            // between images.
            AddEditCardSheet &s = open(entry.config);
            s.setPalette(paletteFor(scheme));
            // Only new sheets need a category click and a name, since edited cards already have
            // both.
            if (!entry.config) {
                QTest::mouseClick(s.categoryButton(entry.category), Qt::LeftButton);
                QTest::keyClicks(s.nameField(), "Server Status");
            }
            // Pull sheets show the error banner so that it appears in their images.
            if (entry.category == CardCategory::pull)
                s.showError("Please enter a valid URL");
            QApplication::processEvents();
            const bool dark = scheme == ColorScheme::dark;
            const QString file = QStringLiteral("add_edit_card_sheet_%1_%2.png")
                                     .arg(QLatin1String(entry.name), dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QImage image = s.grab().toImage();
            // The grab is in device pixels: at a ratio of 2 it is 1040x1440.
            EXPECT_EQ(image.size(), QSize(520, 720) * image.devicePixelRatio());
            EXPECT_TRUE(image.save(artefact(file)));
        }
    }
}

TEST_F(AddEditCardSheetTest, SpeaksOfTheTrayNotAMenuBar)
{
    CardConfig pull = makeCard("Server Status");
    // Two extractions make the response extraction rows, and their text, visible.
    pull.jsonPathExtractions = { newExtraction(), newExtraction() };
    QStringList foreign;
    for (const std::optional<CardConfig> &config :
         { std::optional<CardConfig>(), std::optional<CardConfig>(pull),
           std::optional<CardConfig>(makeCard("Claude Code", CardSource::push("claude-code"))) }) {
        AddEditCardSheet &s = open(config);
        QApplication::processEvents();
        // Collects any flagged words from the visible text of a new sheet, a pull sheet and a push
        // sheet; the combined list must stay empty.
        foreign << test::foreignDesktopWords(test::visibleTexts(s));
    }
    EXPECT_EQ(foreign, QStringList());
}
