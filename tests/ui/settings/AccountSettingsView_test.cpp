/*
 * Drives the account settings page against a local fixture HTTP server that answers each API path
 * from a reply table, so a test can swap a reply before acting and then inspect the requests the
 * server recorded. The fixture builds settings, an API client, two token caches and an account
 * controller in the order they depend on one another, and makes views over them on demand. Tests
 * type and click in the widgets, then wait on the event loop for the asynchronous replies. The
 * plain TEST cases check the text and choice helpers without any widget.
 */
#include "ui/settings/AccountSettingsView.h"

#include "actions/ActionTokenManager.h"
#include "cloud/APIClient.h"
#include "cloud/AccountController.h"
#include "cloud/ScriptTokenManager.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Json.h"
#include "platform/AppNotificationCenter.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/settings/SettingsView.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/InfoRow.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include "engine/CardManagerFixture.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using test::waitUntil;

// The successful login reply: tests expect its user fields to land in settings and the name's
// first letter, upper-cased, on the avatar.
const QByteArray kLogin = R"({"token":"tok-1","user":{"id":7,"name":"ada","email":"ada@example.com"}})";

class AccountTabTest : public CardManagerFixture
{
protected:
    // The server must listen before anything asks it for a URL, and each object below is built
    // only after the objects it takes.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        cards = makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
        // The token is read through settings on each request rather than copied. The third
        // callback clears both token caches, which are created below; this works because the
        // lambda dereferences them only when it is called, and the sign-out test relies on it.
        api = std::make_unique<APIClient>(APIClient::Services {
            session, server.url("/api/v1"), [this] { return settings->apiToken(); },
            [this] { settings->clearSession(); },
            [this] {
                actionTokens->clearCache();
                scriptTokens->clearCache();
            } });
        // Both token managers share one set of services, so they fetch from the same base URL with
        // whatever token settings holds at the time.
        const CloudTokenManager::Services tokens { session, clock, [this] { return settings->apiToken(); },
                                                   server.url("/api/v1") };
        actionTokens = std::make_unique<ActionTokenManager>(tokens);
        scriptTokens = std::make_unique<ScriptTokenManager>(tokens);
        account = std::make_unique<AccountController>(AccountController::Services { *api, *settings, *cards });
    }
    // Shown at a fixed size because the tests check isVisible, which stays false for a widget that
    // was never shown, and grab screenshots of the drawn page.
    std::unique_ptr<AccountSettingsView> makeView()
    {
        auto view = std::make_unique<AccountSettingsView>(AccountSettingsView::Services { *account, *settings, *cards });
        view->resize(700, 480);
        view->show();
        return view;
    }
    void typeCredentials(AccountSettingsView &view)
    {
        view.emailField()->setText("ada@example.com");
        view.passwordField()->setText("secret");
    }
    // Matches the whole path under /api/v1, so "/workspaces" does not also pick up
    // "/workspaces/w2/cards/c0".
    std::vector<FixtureRequest> requestsTo(const QByteArray &path) const
    {
        std::vector<FixtureRequest> found;
        for (const FixtureRequest &request : server.requests)
            if (request.path() == "/api/v1" + path)
                found.push_back(request);
        return found;
    }
    static Json bodyOf(const FixtureRequest &request)
    {
        return json::parse(std::string_view(request.body.constData(), request.body.size()));
    }
    // Card i is named "Card i" with push source "ci" (c0, c1, ...), which is the id an upload puts
    // in its path.
    void addCards(int count)
    {
        for (int i = 0; i < count; ++i)
            add(*cards, makeCard("Card " + std::to_string(i), CardSource::push("c" + std::to_string(i))));
    }

    // The server looks each request up here by full path when the request arrives, so overwriting
    // an entry mid-test changes only later replies.
    std::map<QByteArray, FixtureResponse> replies {
        { "/api/v1/login", FixtureResponse::json(200, kLogin) },
        { "/api/v1/workspaces", FixtureResponse::json(200, R"({"data":[]})") },
        { "/api/v1/logout", FixtureResponse::json(200, "{}") },
        { "/api/v1/action-tokens", FixtureResponse::json(200, R"({"token":"act-1","expires_at":"2099-01-01T00:00:00.000Z"})") },
        { "/api/v1/script-tokens", FixtureResponse::json(200, R"({"token":"scr-1","expires_at":"2099-01-01T00:00:00.000Z"})") },
    };
    // Declared after replies, so the table is built before the server can answer. A path missing
    // from the table counts as a card upload: its last segment comes back as the card id, and the
    // id "fail" gets status 500 so a test can force one failed upload.
    FixtureHTTPServer server { [this](const FixtureRequest &request) {
        const auto found = replies.find(request.path());
        if (found != replies.end())
            return found->second;
        // A card upload: its path names the card.
        const QByteArray id = request.path().split('/').last();
        return FixtureResponse::json(id == "fail" ? 500 : 200,
                                     R"({"data":{"cardId":")" + id + R"(","workspaceId":"ws","name":"n","source":"push"}})");
    } };
    SecureURLSession session { APIClient::sessionOptions() };
    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AccountController> account;
    std::unique_ptr<ActionTokenManager> actionTokens;
    std::unique_ptr<ScriptTokenManager> scriptTokens;
};

TEST(AccountTextsTest, PromptCountAndChoiceTables)
{
    // "card" takes an s for every count but 1, and the workspace name goes in as given: "%1 & <b>"
    // is neither substituted nor escaped.
    EXPECT_EQ(syncPromptQuestion(0, "Team"), "You have 0 local cards. Would you like to sync them to Team?");
    EXPECT_EQ(syncPromptQuestion(1, "Team"), "You have 1 local card. Would you like to sync them to Team?");
    EXPECT_EQ(syncPromptQuestion(2, "%1 & <b>"), "You have 2 local cards. Would you like to sync them to %1 & <b>?");
    EXPECT_EQ(cardCountLine(0), "0 cards configured");
    EXPECT_EQ(cardCountLine(1), "1 card configured");
    EXPECT_EQ(cardCountLine(2), "2 cards configured");
    // The avatar letter is the whole first character, upper-cased, even when it is an accented
    // letter or an emoji joined from several code points; an empty name gives an empty letter.
    EXPECT_EQ(avatarLetter("élodie"), "É");
    EXPECT_EQ(avatarLetter("👩‍💻 dev"), "👩‍💻");
    EXPECT_EQ(avatarLetter(""), "");

    // With no stored id, the first default wins (b over c). With no default, a single entry is
    // still chosen. A stored id that matches nothing chooses nothing rather than falling back to a
    // default.
    const Workspace a { "a", "A", std::nullopt, false }, b { "b", "B", std::nullopt, true },
        c { "c", "C", std::nullopt, true };
    EXPECT_EQ(chooseWorkspace({}, std::nullopt), std::nullopt);
    EXPECT_EQ(chooseWorkspace({ a, b, c }, std::nullopt), b);
    EXPECT_EQ(chooseWorkspace({ a }, std::nullopt), a);
    EXPECT_EQ(chooseWorkspace({ a, b }, std::string("gone")), std::nullopt);

    auto result = [](bool ok) { return SyncResult { "n", ok, std::nullopt, std::nullopt }; };
    EXPECT_EQ(uploadOutcome({ result(true) }), (UploadOutcome { "Synced 1 card successfully", true }));
    EXPECT_EQ(uploadOutcome({ result(true), result(true) }), (UploadOutcome { "Synced 2 cards successfully", true }));
    // Three successes and one failure give "Synced 3, failed 1" and a false success flag.
    EXPECT_EQ(uploadOutcome({ result(true), result(false), result(true), result(true) }),
              (UploadOutcome { "Synced 3, failed 1", false }));
}

TEST_F(AccountTabTest, ReturnRulesAndTheTwoFactorStep)
{
    auto view = makeView();
    typeCredentials(*view);
    // Return in the e-mail field sends nothing; only Return in the password field signs in.
    QTest::keyClick(view->emailField(), Qt::Key_Return);
    EXPECT_FALSE(view->isLoading());

    // A 422 carrying two_factor_required opens the code block and shows no error row.
    replies["/api/v1/login"] = FixtureResponse::json(422, R"({"message":"Code needed","two_factor_required":true})");
    QTest::keyClick(view->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    EXPECT_TRUE(view->codeBlock()->isVisible());
    EXPECT_FALSE(view->errorRow()->isVisible());
    // The first attempt sends no two_factor_code key at all.
    EXPECT_FALSE(bodyOf(requestsTo("/login").back()).contains("two_factor_code"));
    EXPECT_EQ(bodyOf(requestsTo("/login").back()).value("device_name", ""), "Quillpane macOS");

    // Now Return in the password field does nothing; the button waits for a code, Return in
    // the code field sends even an empty one.
    QTest::keyClick(view->passwordField(), Qt::Key_Return);
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(view->signInButton()->isEnabled());
    replies["/api/v1/login"] = FixtureResponse::json(200, kLogin);
    QTest::keyClick(view->codeField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    // The empty code is sent as an empty string, not left out.
    EXPECT_EQ(bodyOf(requestsTo("/login").back()).value("two_factor_code", Json()), "");
    EXPECT_TRUE(settings->isLoggedIn());
    EXPECT_EQ(settings->email(), "ada@example.com");
    EXPECT_EQ(settings->userName(), "ada");
    EXPECT_EQ(settings->userId(), 7);
    // A successful sign-in clears the password and code and hides the code block; the block is
    // checked relative to the view because the signed-out page holding it is itself hidden by
    // then.
    EXPECT_EQ(view->passwordField()->text(), "");
    EXPECT_EQ(view->codeField()->text(), "");
    EXPECT_FALSE(view->codeBlock()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->signedInContent()->isVisible());
    EXPECT_EQ(view->avatar()->text(), "A");
}

TEST_F(AccountTabTest, SignInMessages)
{
    // Each reply maps to the message the page shows. A 422 uses the server's message when the body
    // is JSON and "Validation error" when it is not. A 200 whose body does not parse counts as a
    // connection error.
    const struct
    {
        FixtureResponse reply;
        const char *message;
    } cases[] = {
        { FixtureResponse::json(401, ""), "Invalid email or password." },
        { FixtureResponse::json(429, ""), "Too many login attempts. Please try again later." },
        { FixtureResponse::json(422, R"({"message":"The email field is required."})"), "The email field is required." },
        { FixtureResponse::json(422, "<html>"), "Validation error" },
        { FixtureResponse::json(200, "{"), "Connection error. Please try again." },
    };
    auto view = makeView();
    // One view is reused for every case, so each case also checks that the previous case's message
    // is replaced.
    for (const auto &c : cases) {
        replies["/api/v1/login"] = c.reply;
        typeCredentials(*view);
        view->signInButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        EXPECT_TRUE(view->errorRow()->isVisible()) << c.message;
        EXPECT_EQ(view->errorText()->text(), QString::fromUtf8(c.message));
        // A failed sign-in keeps the password, so the user can try again without retyping it.
        EXPECT_EQ(view->passwordField()->text(), "secret");
        EXPECT_FALSE(settings->isLoggedIn());
    }
}

TEST_F(AccountTabTest, SignInWithoutACloudSaysSo)
{
    // A build without a cloud address refuses before sending: no retry can help.
    api = std::make_unique<APIClient>(APIClient::Services {
        session, QUrl(), [this] { return settings->apiToken(); }, [this] { settings->clearSession(); }, [] {} });
    // The controller is rebuilt over the client without a URL so that the new view signs in
    // through it.
    account = std::make_unique<AccountController>(AccountController::Services { *api, *settings, *cards });
    auto view = makeView();
    typeCredentials(*view);
    view->signInButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    EXPECT_EQ(view->errorText()->text(), "Cloud service not configured");
    EXPECT_TRUE(requestsTo("/login").empty());
    // The signed-out page as drawn: the error row's symbol and each "Why Sign In?" row's, in
    // their own colours, each with its words beside it.
    view->resize(700, 900);
    // The page is made taller first so the error row and all three reason rows fit in one image.
    const QImage shot = view->grab().toImage();
    shot.save(test::artefact("settings-account-signed-out.png"));
    // Crops the screenshot to one child widget by mapping the child's origin into the view's
    // coordinates.
    const auto drawn = [&](const QWidget *part) { return shot.copy(QRect(part->mapTo(view.get(), QPoint()), part->size())); };
    // Takes the top-left pixel as background and reports ink when any pixel's grey level differs
    // from it by 60 or more.
    const auto inked = [](const QImage &image) {
        const int ground = qGray(image.pixel(0, 0));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::abs(qGray(image.pixel(x, y)) - ground) >= 60)
                    return true;
        return false;
    };
    std::vector<std::pair<const QWidget *, const QWidget *>> rows { { view->errorRow(), view->errorText() } };
    const QList<InfoRow *> reasons = view->findChildren<InfoRow *>();
    // Exactly three reason rows exist, and each one is checked with the error row below.
    ASSERT_EQ(reasons.size(), 3);
    for (const InfoRow *reason : reasons)
        rows.emplace_back(reason, reason->textLabel());
    for (const auto &[row, words] : rows) {
        const auto *symbol = row->findChild<SymbolView *>();
        ASSERT_TRUE(symbol);
        SCOPED_TRACE(symbol->symbol());
        EXPECT_TRUE(symbol->isVisible());
        // The symbol must appear in its own resolved colour, within a tolerance of 40, and not
        // just as some mark.
        EXPECT_TRUE(test::hasPixelNear(drawn(symbol), resolvedColor(symbol->color(), *symbol), 40));
        EXPECT_TRUE(inked(drawn(words)));
    }
}

TEST_F(AccountTabTest, WorkspaceChoiceAndThePrompt)
{
    // Two entries are marked default; w2 is the first of them, so sign-in chooses it, as
    // chooseWorkspace does.
    replies["/api/v1/workspaces"] = FixtureResponse::json(
        200, R"({"data":[{"id":"w1","name":"One"},{"id":"w2","name":"Two","is_default":true},
                         {"id":"w3","name":"Three","is_default":true}]})");
    addCards(2);
    auto view = makeView();
    typeCredentials(*view);
    view->signInButton()->click();
    // The prompt appears only after login and the workspace fetch have both finished, and only
    // because two local cards exist.
    ASSERT_TRUE(waitUntil([&] { return view->syncPrompt() != nullptr; }));
    EXPECT_EQ(settings->currentWorkspaceId(), "w2");
    EXPECT_EQ(view->syncPrompt()->question()->text(), "You have 2 local cards. Would you like to sync them to Two?");
    // Keeping the cards local still records that the prompt was shown, and uploads nothing.
    view->syncPrompt()->keepLocalButton()->click();
    EXPECT_TRUE(settings->hasPromptedForSync());
    EXPECT_TRUE(requestsTo("/workspaces/w2/cards/c0").empty());
    EXPECT_EQ(view->countLine()->text(), "2 cards configured");
    EXPECT_TRUE(view->syncCardsButton()->isEnabled());
    view->grab().save(test::artefact("settings-account-signed-in.png"));
}

TEST_F(AccountTabTest, NoPromptWithoutCardsAndAnEmptyListChoosesNothing)
{
    auto view = makeView();
    typeCredentials(*view);
    view->signInButton()->click();
    // Waiting on both conditions ensures the workspace fetch has also finished before the empty
    // state is checked.
    ASSERT_TRUE(waitUntil([&] { return settings->isLoggedIn() && !view->isLoading(); }));
    EXPECT_EQ(view->syncPrompt(), nullptr);
    EXPECT_EQ(view->workspaceLine()->text(), "No workspace selected");
    // With no workspace chosen there is nowhere to sync to, so the button is disabled even though
    // the count line shows.
    EXPECT_FALSE(view->syncCardsButton()->isEnabled());
    EXPECT_EQ(view->countLine()->text(), "0 cards configured");
}

TEST_F(AccountTabTest, AnUnknownStoredWorkspaceIsKept)
{
    // Storing a token makes the view start signed in and fetch workspaces as soon as it is built.
    settings->setCurrentWorkspaceId(std::string("gone"));
    settings->setCurrentWorkspaceName(std::string("Gone"));
    settings->saveAPIToken(std::string("tok"));
    replies["/api/v1/workspaces"] = FixtureResponse::json(200, R"({"data":[{"id":"w1","name":"One","is_default":true}]})");
    auto view = makeView();
    ASSERT_TRUE(waitUntil([&] { return !view->workspaces().empty(); }));
    // Unlike chooseWorkspace, which gives nothing for an unknown id, the view keeps the stored id
    // and name instead of switching to the list's default.
    EXPECT_EQ(settings->currentWorkspaceId(), "gone");
    EXPECT_EQ(view->workspaceLine()->text(), "Gone");
}

TEST(WorkspacePickerRows, BadgeDescriptionAndCheckMark)
{
    const std::vector<Workspace> workspaces { { "a", "A", std::nullopt, true },
                                              { "b", "B", std::string(""), true },
                                              { "c", "C", std::string("Ops"), false } };
    const auto row = [](const char *name, bool isDefault, std::optional<std::string> description,
                        bool current) {
        return WorkspaceRowModel { name, isDefault, std::move(description), current };
    };
    // Two defaults both show the badge; an empty description shows no second line.
    EXPECT_EQ(workspaceRows(workspaces, std::string("c")),
              (std::vector { row("A", true, std::nullopt, false), row("B", true, std::nullopt, false),
                             row("C", false, "Ops", true) }));
    // No current id, or one that matches no row: no check mark; the badge does not decide it.
    for (const auto &current : { std::optional<std::string>(), std::optional<std::string>("gone") })
        for (const WorkspaceRowModel &r : workspaceRows(workspaces, current))
            EXPECT_FALSE(r.isCurrent);
    EXPECT_TRUE(workspaceRows({}, std::string("a")).empty());
}

TEST_F(AccountTabTest, TwentyWorkspacesScrollAndSwitch)
{
    Json list = Json::array();
    // Twenty entries: w5 is the only default, every third one (w0, w3, ... w18) has a description,
    // and w17 is the stored current workspace.
    for (int i = 0; i < 20; ++i) {
        Json w { { "id", "w" + std::to_string(i) }, { "name", "Workspace " + std::to_string(i) } };
        if (i == 5)
            w["is_default"] = true;
        if (i % 3 == 0)
            w["description"] = "Team " + std::to_string(i);
        list.push_back(w);
    }
    replies["/api/v1/workspaces"] =
        FixtureResponse::json(200, QByteArray::fromStdString(Json { { "data", list } }.dump()));
    settings->saveAPIToken(std::string("tok"));
    settings->setCurrentWorkspaceId(std::string("w17"));
    auto view = makeView();
    ASSERT_TRUE(waitUntil([&] { return view->workspaces().size() == 20; }));

    // Opening the picker fetches the list again.
    view->switchButton()->click();
    WorkspacePickerSheet *picker = view->workspacePicker();
    ASSERT_NE(picker, nullptr);
    // It opens with the list at hand, then shows the one it fetches again.
    ASSERT_EQ(picker->rows().size(), 20);
    // The guarded pointer watches the first row built from the list the view already had; once row
    // 0 is a different widget, the rows have been rebuilt from the second fetch.
    const QPointer<QAbstractButton> shownFirst = picker->rows()[0];
    ASSERT_TRUE(waitUntil([&] { return picker->rows().value(0) != shownFirst; }));
    // Two requests: one when the view was built, one when the picker opened.
    EXPECT_EQ(requestsTo("/workspaces").size(), 2u);
    QList<QAbstractButton *> rows = picker->rows();
    ASSERT_EQ(rows.size(), 20);
    ASSERT_TRUE(waitUntil([&] { return rows[19]->isVisible(); }));
    // Activating the layout settles geometry now, so the size and height checks do not read stale
    // values.
    picker->list()->widget()->layout()->activate();
    EXPECT_FALSE(picker->loading()->isVisible());
    // The sheet keeps a fixed 340 by 300 size whatever the list length.
    EXPECT_EQ(picker->size(), QSize(340, 300));
    // Every row keeps its natural height; the list scrolls instead.
    for (QAbstractButton *row : rows)
        EXPECT_GE(row->height(), row->sizeHint().height()) << row->accessibleName().toStdString();
    EXPECT_GE(rows[0]->height(), 24);
    // A scroll-bar maximum above zero shows that the twenty rows overflow the sheet.
    EXPECT_GT(picker->list()->verticalScrollBar()->maximum(), 0);
    // The badge is a capsule on the default's row only; the check mark a symbol on the current one.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(rows[i]->findChild<CapsuleBadge *>("default-badge") != nullptr, i == 5) << i;
        const auto *check = rows[i]->findChild<SymbolView *>("checkmark");
        EXPECT_EQ(check != nullptr, i == 17) << i;
        if (check) {
            EXPECT_EQ(check->symbol(), "checkmark");
        }
        EXPECT_EQ(rows[i]->findChild<QLabel *>("description") != nullptr, i % 3 == 0) << i;
        EXPECT_EQ(rows[i]->findChild<QLabel *>("name")->text(), QString("Workspace %1").arg(i));
    }
    EXPECT_EQ(rows[5]->findChild<CapsuleBadge *>("default-badge")->label()->text(), "Default");
    picker->grab().save(test::artefact("workspace-picker.png"));

    // Fetching again puts the rows in the same places: nothing drifts down.
    const int firstTop = rows[0]->y();
    // Set twice in a row, so any offset that builds up with each rebuild would show in the first
    // row's position.
    picker->setWorkspaces(view->workspaces(), settings->currentWorkspaceId());
    picker->setWorkspaces(view->workspaces(), settings->currentWorkspaceId());
    rows = picker->rows();
    ASSERT_EQ(rows.size(), 20);
    ASSERT_TRUE(waitUntil([&] { return rows[19]->isVisible(); }));
    picker->list()->widget()->layout()->activate();
    EXPECT_EQ(rows[0]->y(), firstTop);

    // Scrolled to the last row, a click in its empty right-hand part switches to it.
    // The list can scroll that far only once the event loop has given it its new height: asked
    // again until the row is there, however busy the machine.
    const QPoint inRow(rows[19]->width() - 40, rows[19]->height() / 2);
    EXPECT_TRUE(waitUntil([&] {
        picker->list()->ensureWidgetVisible(rows[19]);
        // childAt returns the row itself only when no child widget covers the point, so the click
        // below lands on the row and not on a label inside it.
        return picker->childAt(rows[19]->mapTo(picker, inRow)) == rows[19];
    })) << "the last row is not in view";
    picker->grab().save(test::artefact("workspace-picker-scrolled.png"));
    QTest::mouseClick(rows[19], Qt::LeftButton, {}, inRow);
    EXPECT_EQ(settings->currentWorkspaceId(), "w19");
    EXPECT_EQ(settings->currentWorkspaceName(), "Workspace 19");
    EXPECT_EQ(view->workspaceLine()->text(), "Workspace 19");
    // Choosing a workspace closes the picker.
    ASSERT_TRUE(waitUntil([&] { return !view->workspacePicker(); }));
}

TEST(WorkspacePickerSheet, EmptyListShowsTheSpinner)
{
    // The callback does nothing, because this test checks only what the sheet shows.
    WorkspacePickerSheet picker([](const Workspace &) {});
    picker.show();
    EXPECT_TRUE(picker.loading()->isVisible());
    EXPECT_TRUE(picker.spinner()->isSpinning());
    EXPECT_FALSE(picker.list()->isVisible());
    picker.setWorkspaces({ { "a", "A", std::nullopt, false } }, std::nullopt);
    EXPECT_FALSE(picker.loading()->isVisible());
    EXPECT_FALSE(picker.spinner()->isSpinning());
    EXPECT_EQ(picker.rows().size(), 1);
    // Setting an empty list brings the spinner back at once; the old rows are gone only after the
    // event loop has run.
    picker.setWorkspaces({}, std::nullopt);
    EXPECT_TRUE(picker.loading()->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker.rows().isEmpty());
}

TEST_F(AccountTabTest, UploadResultLines)
{
    settings->saveAPIToken(std::string("tok"));
    auto view = makeView();
    // The workspace check comes first: there are no cards either, yet the message names the
    // missing workspace.
    view->uploadAllCards();
    EXPECT_EQ(view->resultLine()->text(), "No workspace selected");
    settings->setCurrentWorkspaceId(std::string("ws"));
    view->uploadAllCards();
    EXPECT_EQ(view->resultLine()->text(), "No cards to sync");
    // Neither refusal records that the sync prompt was handled.
    EXPECT_FALSE(settings->hasPromptedForSync());

    // A synced push card goes under the identifier its pushes are forwarded to, as the tile uploads it.
    CardConfig only = makeCard("Only", CardSource::push("Build_Status"));
    only.remoteCardId = "Build_Status";
    add(*cards, only);
    view->uploadAllCards();
    ASSERT_TRUE(waitUntil([&] { return view->resultLine()->text() == "Synced 1 card successfully"; }));
    // A successful upload counts as having answered the sync prompt.
    EXPECT_TRUE(settings->hasPromptedForSync());
    // The upload path uses remoteCardId, not the card's name.
    EXPECT_EQ(requestsTo("/workspaces/ws/cards/Build_Status").size(), 1u);
}

TEST_F(AccountTabTest, OfflineSignOutStillSignsOut)
{
    settings->saveAPIToken(std::string("tok"));
    settings->setEmail("ada@example.com");
    // Closing the server makes the logout request fail, yet the session is still cleared.
    server.close(); // nothing answers: the network is down
    auto view = makeView();
    testing::internal::CaptureStdout();
    view->signOut();
    // Ten seconds allows for the failed connection before sign-out completes.
    ASSERT_TRUE(waitUntil([&] { return !settings->isLoggedIn(); }, std::chrono::seconds(10)));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The failure is printed to stdout, which is captured here to check for it.
    EXPECT_NE(printed.find("Logout API error: "), std::string::npos) << printed;
    EXPECT_FALSE(view->signedInContent()->isVisible());
}

// However the server answers, or none does, a sign-out leaves no token of the account cached
// for the workers' pulls and the push cards' actions.
TEST_F(AccountTabTest, EverySignOutForgetsBothTokenCaches)
{
    enum class Logout { accepted, refused, offline };
    // The offline case comes last, because it closes the server and every case before it needs the
    // server listening.
    for (const Logout logout : { Logout::accepted, Logout::refused, Logout::offline }) {
        SCOPED_TRACE(static_cast<int>(logout));
        ASSERT_TRUE(server.isListening());
        replies["/api/v1/logout"] = FixtureResponse::json(logout == Logout::refused ? 500 : 200, "{}");
        settings->saveAPIToken(std::string("tok"));
        bool fetched = false;
        // The script-token fetch starts only after the action token has arrived, so both caches
        // are filled before sign-out.
        actionTokens->token(nullptr, [&](CloudTokenManager::Result r) {
            EXPECT_EQ(r.token, "act-1");
            scriptTokens->token(nullptr, [&](CloudTokenManager::Result r) {
                EXPECT_EQ(r.token, "scr-1");
                fetched = true;
            });
        });
        ASSERT_TRUE(waitUntil([&] { return fetched; }));
        ASSERT_TRUE(actionTokens->cachedToken() && scriptTokens->cachedToken());
        if (logout == Logout::offline)
            server.close();

        bool done = false;
        // Captured only to keep the logout error out of the test output; the text is thrown away
        // below.
        testing::internal::CaptureStdout();
        account->signOut([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(10)));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(settings->isLoggedIn());
        EXPECT_EQ(actionTokens->cachedToken(), std::nullopt);
        EXPECT_EQ(scriptTokens->cachedToken(), std::nullopt);
    }
}

TEST_F(AccountTabTest, LeavingMidSignInStillWritesTheSettings)
{
    // The 200 ms delay keeps the login request outstanding while the view is destroyed.
    replies["/api/v1/login"].delayMs = 200;
    auto view = makeView();
    typeCredentials(*view);
    view->signInButton()->click();
    view.reset(); // the tab is left while the request is out
    // The controller, not the view, writes the session, so the sign-in completes with no page
    // left.
    ASSERT_TRUE(waitUntil([&] { return settings->isLoggedIn(); }));
    EXPECT_EQ(settings->userName(), "ada");
    // The next visit starts afresh with the stored e-mail.
    auto next = makeView();
    EXPECT_EQ(next->emailField()->text(), "ada@example.com");
    EXPECT_EQ(next->passwordField()->text(), "");
}

TEST_F(AccountTabTest, SwitchingTabsEmptiesTheFields)
{
    AppNotificationCenter notifications;
    SettingsView window(*settings, notifications,
                        { { SettingsTab::account, [this] {
                               return new AccountSettingsView({ *account, *settings, *cards });
                           } } });
    window.show();
    window.selectTab(SettingsTab::account);
    auto *page = qobject_cast<AccountSettingsView *>(window.page());
    ASSERT_NE(page, nullptr);
    typeCredentials(*page);
    // Leaving and coming back replaces the page, so the typed text goes with the old one.
    window.selectTab(SettingsTab::help);
    window.selectTab(SettingsTab::account);
    page = qobject_cast<AccountSettingsView *>(window.page());
    ASSERT_NE(page, nullptr);
    // Nobody signed in here, so there is no stored e-mail to fill the new page with.
    EXPECT_EQ(page->emailField()->text(), "");
    EXPECT_EQ(page->passwordField()->text(), "");
}

} // namespace
} // namespace quillpane
