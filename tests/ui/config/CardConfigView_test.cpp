/*
 * Tests the card list view against a live CardManager: the empty state, rows that follow the
 * store, drag-and-drop reordering by card id, the per-row cloud button and its uploads, and the
 * export and import flows. SetUp builds the manager and settings, and open() builds the view over
 * them, so cards can be added before or after the view exists. Uploads go through an APIClient
 * aimed at a local FixtureHTTPServer whose reply a test can change. Export and its result travel
 * as AppNotificationCenter notifications. Import goes through FakeFilePicker and reads the file
 * off the window's thread, with the result arriving later as resultMessage and resultAlert.
 */
#include "ui/config/CardConfigView.h"

#include "cloud/APIClient.h"
#include "cloud/CardSyncUploader.h"
#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeFilePicker.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FixtureHTTPServer.h"
#include "platform/AppNotificationCenter.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"
#include "ui/config/CardConfigRow.h"
#include "ui/widgets/ChromeButton.h"
#include "ui/widgets/ModernIconButton.h"
#include "ui/widgets/PlainSymbolButton.h"

#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::waitUntil;

namespace {

class CardConfigViewTest : public CardManagerFixture
{
protected:
    // Creates only the manager and settings; the view waits for open(), so each test chooses
    // whether cards exist before the list is built.
    void SetUp() override
    {
        cards = makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
    }

    CardConfigView &open()
    {
        // The inner braces group the services the card sheets share; the uploader is passed by
        // pointer alongside the notification centre and the picker.
        view = std::make_unique<CardConfigView>(CardConfigView::Services {
            { *cards, *settings, oauth2, scheduler, clipboard, true }, center, picker, &uploader });
        view->resize(640, 480);
        view->show();
        return *view;
    }

    // New cards default to an HTTP pull source.
    CardConfig addCard(const std::string &name, CardSource source = CardSource::pull(PullMode::http))
    {
        CardConfig c = makeCard(name, std::move(source));
        add(*cards, c);
        return c;
    }

    // Reads the row labels in on-screen order so they can be compared with names(*cards), which
    // checks that the view and the store agree.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> out;
        for (CardConfigRow *row : view->rows())
            out.push_back(row->nameLabel()->text().toStdString());
        return out;
    }

    // Saving a token is what signs in; the assertion stops the test if isLoggedIn does not follow.
    void signIn()
    {
        settings->saveAPIToken(std::string("account-token"));
        ASSERT_TRUE(settings->isLoggedIn());
    }

    // Files go under the fixture's home directory, and the returned path is what tests give to
    // picker.answer.
    std::string writeFile(const std::string &name, const std::string &text)
    {
        const std::string path = home.path().toStdString() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    FakeClipboard clipboard;
    FakeFilePicker picker;
    AppNotificationCenter center;
    SecureURLSession session;
    OAuth2TokenManager oauth2 { session, secrets, clock };

    // The server lambda reads `reply` at each request, so a test can change the answer between
    // requests.
    FixtureResponse reply = FixtureResponse::json(
        200, R"({"data":{"cardId":"feed","workspaceId":"ws-1","name":"Feed","source":"push"}})");
    FixtureHTTPServer server { [this](const FixtureRequest &) { return reply; } };
    // Members are built in declaration order, so the server is started before the client below
    // takes its URL.
    bool listening = server.start();
    SecureURLSession cloudSession { APIClient::sessionOptions() };
    // The client's token callback always supplies "account-token", and its base URL ends in
    // /api/v1, so request targets begin with that prefix.
    APIClient client { APIClient::Services { cloudSession, server.url("/api/v1"),
                                             [] { return std::optional<std::string>("account-token"); }, [] {},
                                             [] {} } };
    CardSyncUploader uploader { client };

    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<CardConfigView> view;
};

} // namespace

TEST_F(CardConfigViewTest, EmptyStateThenEveryCardInStoreOrder)
{
    CardConfigView &v = open();
    // With no cards the empty state shows and export is disabled, while import stays available.
    EXPECT_TRUE(v.emptyState()->isVisible());
    EXPECT_FALSE(v.exportButton()->isEnabled());
    EXPECT_TRUE(v.importButton()->isEnabled());
    v.grab().save(artefact("card_config_view_empty.png"));
    EXPECT_EQ(v.addFirstButton()->text(), "Add Your First Card");
    EXPECT_EQ(v.addFirstButton()->look().leadingSymbol, "plus.circle.fill");
    // The add button opens a window-modal sheet, and cancelling it clears v.sheet().
    v.addFirstButton()->click();
    ASSERT_NE(v.sheet(), nullptr);
    EXPECT_EQ(v.sheet()->windowModality(), Qt::WindowModal);
    v.sheet()->cancelButton()->click();
    EXPECT_EQ(v.sheet(), nullptr);

    // A hidden card is still listed, and rows keep the order in which cards were added.
    CardConfig hidden = makeCard("Hidden");
    hidden.hidden = true;
    add(*cards, hidden);
    addCard("Claude", CardSource::push("ai-claude"));
    addCard("Weather");
    EXPECT_FALSE(v.emptyState()->isVisible());
    EXPECT_TRUE(v.exportButton()->isEnabled());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Hidden", "Claude", "Weather" }));
    // A push card's detail names its identifier, and names are plain text, so "<b>Rain</b>" below
    // shows literally.
    EXPECT_EQ(v.rows()[1]->detailLabel()->text(), "Identifier: ai-claude");
    EXPECT_EQ(v.rows()[1]->nameLabel()->textFormat(), Qt::PlainText);
    v.grab().save(artefact("card_config_view_list.png"));

    // A change reaches the same row widget; delete asks nothing.
    CardConfigRow *weather = v.rows()[2];
    CardConfig renamed = cards->cardConfigs()[2];
    renamed.name = "<b>Rain</b>";
    cards->updateCard(renamed);
    // An update reuses the existing row widget rather than building a new one.
    EXPECT_EQ(v.rows()[2], weather);
    EXPECT_EQ(weather->nameLabel()->text(), "<b>Rain</b>");
    weather->deleteButton()->click();
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Hidden", "Claude" }));

    // A script card says it is one, names its script and shows the interval it runs at.
    CardConfig disk = makeCard("Disk", CardSource::pull(PullMode::script));
    // The detail shows only the script's file name, and the 300-second interval shows as "5m".
    disk.scriptPath = "/home/u/bin/disk.5m.sh";
    disk.scriptRefreshInterval = 300;
    add(*cards, disk);
    ASSERT_EQ(v.rows().size(), 3);
    EXPECT_EQ(v.rows()[2]->sourceBadge()->text(), "Script");
    EXPECT_EQ(v.rows()[2]->detailLabel()->text(), "disk.5m.sh");
    EXPECT_EQ(v.rows()[2]->kindBadge()->text(), "5m");
    v.grab().save(artefact("card_config_view_script.png"));
}

TEST_F(CardConfigViewTest, DropsMoveBeforeTheTargetOnlyForCardIds)
{
    const CardConfig a = addCard("A"), b = addCard("B"), c = addCard("C");
    CardConfigView &v = open();
    // Ids are compared as strings; `lower` is the lowercase form of a's id, used to show that
    // either case matches.
    const auto id = [](const CardConfig &card) { return card.id.toString(); };
    std::string lower = id(a);
    for (char &ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const struct
    {
        std::vector<std::string> strings;
        Uuid target;
        bool taken;
        std::vector<std::string> order;
    } cases[] = {
        { { id(a) }, a.id, true, { "A", "B", "C" } }, // onto itself
        { { id(a) }, b.id, true, { "A", "B", "C" } }, // onto the row below
        { { id(a) }, c.id, true, { "B", "A", "C" } },
        { { lower }, b.id, true, { "A", "B", "C" } }, // either case
        { { id(c) }, a.id, true, { "C", "A", "B" } },
        { { "not a card" }, b.id, false, { "C", "A", "B" } },
        { { Uuid::random().toString() }, b.id, false, { "C", "A", "B" } },
        { {}, b.id, false, { "C", "A", "B" } },
    };
    // Each case starts from the order the previous one left. A card dropped on c lands before C,
    // giving B A C. A drop onto itself or onto the row just below changes nothing. C dropped on a
    // gives C A B. Text that is not a known id, and an empty list, are refused and leave the order
    // as it was.
    for (const auto &k : cases) {
        EXPECT_EQ(v.handleCardDrop(k.strings, k.target), k.taken);
        EXPECT_EQ(names(*cards), k.order);
        EXPECT_EQ(rowNames(), k.order);
    }

    // A real drop event on a row: the row widgets move, none is made anew.
    CardConfigRow *rowA = v.row(a.id);
    CardConfigRow *rowB = v.row(b.id);
    QMimeData mime;
    mime.setText(QString::fromStdString(id(b)));
    // From C A B, dropping B's id on C's row puts B before C, giving B C A, and the existing row
    // objects are only moved.
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The drag-enter is sent first and must be accepted, as it would be in a real drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.row(c.id), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QApplication::sendEvent(v.row(c.id), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(names(*cards), (std::vector<std::string> { "B", "C", "A" }));
    EXPECT_EQ(v.row(a.id), rowA);
    EXPECT_EQ(v.row(b.id), rowB);
    EXPECT_EQ(v.rows().front(), rowB);
}

TEST_F(CardConfigViewTest, CloudControlLinksAndUploads)
{
    addCard("Feed", CardSource::push("Build_Status"));
    addCard("Pulled");
    CardConfigView &v = open();
    // Signed out, the cloud button is hidden; after signing in, the list shows it only once it
    // redraws, which updateCard triggers here.
    EXPECT_FALSE(v.rows()[0]->cloudButton()->isVisibleTo(&v)) << "signed out";
    signIn();
    cards->updateCard(cards->cardConfigs()[0]); // the list redraws
    EXPECT_TRUE(v.rows()[0]->cloudButton()->isVisibleTo(&v));
    EXPECT_FALSE(v.rows()[1]->cloudButton()->isVisibleTo(&v)) << "never for a pull card";

    // No workspace: linked, nothing sent.
    v.rows()[0]->cloudButton()->click();
    EXPECT_EQ(cards->cardConfigs()[0].remoteCardId, std::optional<std::string>("Build_Status"));
    EXPECT_EQ(v.rows()[0]->cloudButton()->toolTip(), "Synced to Cloud");
    // Unlinking sends nothing either.
    v.rows()[0]->cloudButton()->click();
    EXPECT_FALSE(cards->cardConfigs()[0].remoteCardId);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.empty());

    // With a workspace the upload follows the stored change; a failure prints one line.
    settings->setCurrentWorkspaceId(std::string("ws-1"));
    reply = FixtureResponse::json(500, R"({"message":"Quota exceeded"})");
    testing::internal::CaptureStdout();
    v.rows()[0]->cloudButton()->click();
    // Nothing goes out while the click is handled; the request follows once the change is stored,
    // and its path is built from the workspace and the identifier.
    EXPECT_TRUE(server.requests.empty()) << "only after the change is stored";
    ASSERT_TRUE(waitUntil([&] { return !server.requests.empty(); }));
    EXPECT_EQ(server.requests[0].target, "/api/v1/workspaces/ws-1/cards/Build_Status");
    ASSERT_TRUE(waitUntil([&] { return uploader.failure(cards->cardConfigs()[0].id).has_value(); }));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("[CardConfigView] Failed to sync card to API: ", 0), 0u) << out;
    // The failure prints exactly one line with the fixed prefix, and the card stays linked.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_TRUE(cards->cardConfigs()[0].remoteCardId) << "stays linked";
}

TEST_F(CardConfigViewTest, ClosingTheListMidUploadIsClean)
{
    addCard("Feed", CardSource::push("feed"));
    signIn();
    settings->setCurrentWorkspaceId(std::string("ws-1"));
    // The view is destroyed straight after the click; the upload still reaches the server, and
    // with the default 200 reply no failure is recorded.
    open().rows()[0]->cloudButton()->click();
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return !server.requests.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(uploader.failure(cards->cardConfigs()[0].id));
}

TEST_F(CardConfigViewTest, ExportPostsTheFileAndReadsTheCountWhenTheAnswerComes)
{
    addCard("A");
    CardConfigView &v = open();
    std::vector<QVariantMap> posted;
    QObject context;
    // Records every save-panel request; the context object ties the observer's lifetime to this
    // test.
    center.observe(showSavePanelNotification, &context, [&](const QVariantMap &info) { posted.push_back(info); });

    v.openExportSheet();
    ASSERT_NE(v.exportSheet(), nullptr);
    // The warning appears only while the credentials box is checked.
    EXPECT_FALSE(v.exportSheet()->warning()->isVisibleTo(v.exportSheet()));
    v.exportSheet()->credentialsBox()->setChecked(true);
    EXPECT_TRUE(v.exportSheet()->warning()->isVisibleTo(v.exportSheet()));
    v.exportSheet()->exportButton()->click();
    ASSERT_EQ(posted.size(), 1u);
    // Export posts the date-based file name and the JSON with the card's name, then closes the
    // sheet; the checkbox state survives into the next opening.
    EXPECT_EQ(posted[0].value(userInfoKey::filename).toString(), cardExportFileName(QDate::currentDate()));
    EXPECT_TRUE(posted[0].value(userInfoKey::data).toByteArray().contains("\"A\""));
    EXPECT_EQ(v.exportSheet(), nullptr);
    v.openExportSheet();
    EXPECT_TRUE(v.exportSheet()->credentialsBox()->isChecked()) << "kept between openings";
    v.exportSheet()->cancelButton()->click();

    // Missing or mistyped keys are ignored.
    const QVariantMap ignored[] = {
        {},
        { { userInfoKey::success, true } },
        { { userInfoKey::message, QStringLiteral("Export successful") } },
        { { userInfoKey::success, QStringLiteral("true") }, { userInfoKey::message, QStringLiteral("x") } },
        { { userInfoKey::success, true }, { userInfoKey::message, 7 } },
    };
    for (const QVariantMap &info : ignored)
        center.post(savePanelResultNotification, info);
    EXPECT_FALSE(v.resultMessage());
    EXPECT_EQ(v.resultAlert(), nullptr);

    // The card count is taken when the answer arrives, so the card added afterwards makes it 2.
    addCard("B"); // after the export, before the answer
    center.post(savePanelResultNotification,
                { { userInfoKey::success, true }, { userInfoKey::message, QStringLiteral("Export successful") } });
    EXPECT_EQ(v.resultMessage(), std::optional<std::string>("Exported 2 cards"));
    ASSERT_NE(v.resultAlert(), nullptr);
    EXPECT_EQ(v.resultAlert()->windowTitle(), "Complete");
    EXPECT_EQ(v.resultAlert()->textFormat(), Qt::PlainText);
    // Wide enough that the short message stays on one line.
    ASSERT_TRUE(test::waitUntil([&] { return v.resultAlert()->isVisible(); }));
    // The alert is at least kResultAlertWidth wide, and the message label is at least as wide as
    // its text's advance.
    EXPECT_GE(v.resultAlert()->width(), CardConfigView::kResultAlertWidth);
    for (const QLabel *label : v.resultAlert()->findChildren<QLabel *>())
        if (label->text() == "Exported 2 cards") {
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
        }

    // The file written to is named, as the file system spells it: never read as markup.
    const QString path = QStringLiteral("/home/u/<b>Exports</b>/Quillpane-Cards-2026-01-02.json");
    // A path in the answer is appended after "to", and its label is plain text, so the angle
    // brackets show as typed.
    center.post(savePanelResultNotification, { { userInfoKey::success, true },
                                               { userInfoKey::message, QStringLiteral("Export successful") },
                                               { userInfoKey::path, path } });
    const std::string shown = "Exported 2 cards to " + path.toStdString();
    EXPECT_EQ(v.resultMessage(), std::optional<std::string>(shown));
    EXPECT_EQ(v.resultAlert()->windowTitle(), "Complete");
    bool pathShown = false;
    for (const QLabel *label : v.resultAlert()->findChildren<QLabel *>())
        if (label->text().toStdString() == shown) {
            pathShown = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    EXPECT_TRUE(pathShown);
    v.resultAlert()->grab().save(artefact("card_config_result_alert.png"));

    // A failure puts the message after "Export failed: " unchanged and titles the alert "Error".
    center.post(savePanelResultNotification,
                { { userInfoKey::success, false }, { userInfoKey::message, QStringLiteral("<i>Disk</i> full") } });
    EXPECT_EQ(v.resultMessage(), std::optional<std::string>("Export failed: <i>Disk</i> full"));
    EXPECT_EQ(v.resultAlert()->windowTitle(), "Error");
}

TEST_F(CardConfigViewTest, ImportMergesReplacesAndKeepsCardsOnABadFile)
{
    addCard("Existing");
    CardConfigView &v = open();
    // Exports while only "Existing" is stored, then deletes it and adds a fresh "Existing" to the
    // store.
    const std::string exported = *cards->exportCards(false);
    cards->deleteCard(cards->cardConfigs()[0]);
    addCard("Existing");
    // A file with two cards named alike.
    std::string twins = exported;
    const auto at = twins.find("\"Existing\"");
    ASSERT_NE(at, std::string::npos);
    // The 10 characters replaced are the quoted name: two quotes plus the 8 letters of Existing.
    twins.replace(at, 10, "\"Twin\"");
    // Two copies of the one card: the export's card list holds it twice.
    const Json parsed = json::parse(twins);
    Json doubled = parsed;
    // Appending the first card again leaves the file's card list holding the same card twice.
    doubled["cards"].push_back(parsed["cards"][0]);
    const std::string twinsPath = writeFile("twins.json", doubled.dump());

    picker.answer = twinsPath;
    v.openImportSheet();
    ASSERT_NE(v.importSheet(), nullptr);
    // Merge is selected by default; the picker is shown with the export prompt and a JSON filter.
    EXPECT_TRUE(v.importSheet()->mergeButton()->isChecked());
    v.importSheet()->selectButton()->click();
    ASSERT_EQ(picker.shown.size(), 1u);
    EXPECT_EQ(picker.shown[0].message, "Select a Quillpane export file");
    EXPECT_EQ(picker.shown[0].prompt, "Import");
    EXPECT_EQ(picker.shown[0].nameFilters, (std::vector<std::string> { "JSON (*.json)" }));
    // The file is read on a worker; the result comes back to the list.
    ASSERT_TRUE(waitUntil([&] { return v.resultMessage().has_value(); }));
    EXPECT_EQ(names(*cards), (std::vector<std::string> { "Existing", "Twin" }));
    EXPECT_EQ(v.resultMessage(), std::optional<std::string>("Imported 1 card\nSkipped 1 duplicate"));

    // Replace reads the same file again and stores both copies, so the store holds Twin twice and
    // reports two cards.
    v.importCards(CardImportMode::replace);
    ASSERT_TRUE(waitUntil([&] { return v.resultMessage() == "Imported 2 cards"; }));
    EXPECT_EQ(names(*cards), (std::vector<std::string> { "Twin", "Twin" }));

    // Not an export: nothing deleted, even in replace mode.
    for (const std::string &text : { std::string("not json"), std::string(R"({"something":"else"})") }) {
        const std::optional<std::string> before = v.resultMessage();
        picker.answer = writeFile("bad.json", text);
        v.importCards(CardImportMode::replace);
        ASSERT_TRUE(waitUntil([&] { return v.resultMessage() != before; }));
        EXPECT_EQ(names(*cards), (std::vector<std::string> { "Twin", "Twin" }));
        EXPECT_EQ(v.resultMessage()->rfind("Import failed: ", 0), 0u) << *v.resultMessage();
        EXPECT_EQ(v.resultAlert()->windowTitle(), "Error");
    }
}

// Whatever the picker returns, only a regular file is read, and never on the window's thread:
// a FIFO with no writer would block an open there for good.
TEST_F(CardConfigViewTest, OnlyRegularFilesAreImported)
{
    addCard("Kept");
    CardConfigView &v = open();
    const std::string fifo = home.path().toStdString() + "/cards.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the open block, a writer shows up after a while and lets it go on, so the test
    // ends with a failure instead of hanging.
    std::atomic<bool> done = false;
    // Polls every 50 ms for up to 40 rounds, about 2 s, and stops early once `done` is set; it
    // then opens the write end without blocking, which releases a reader stuck on the FIFO.
    std::thread rescue([&] {
        for (int i = 0; i < 40 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    });
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        { fifo, "Import failed: Not a regular file" },
        { home.path().toStdString(), "Import failed: Is a directory" },
        { home.path().toStdString() + "/missing.json", "Import failed: No such file or directory" },
    };
    // The FIFO, a directory and a missing path are each refused with their own message, and the
    // stored card survives every one of them.
    for (const auto &c : cases) {
        picker.answer = c.path;
        v.importCards(CardImportMode::replace);
        const bool answered = waitUntil([&] { return v.resultMessage() == c.message; });
        // The rescue thread is joined after the FIFO case, so it has finished before the other
        // paths are tried.
        if (&c == &cases[0]) {
            done = true;
            rescue.join();
        }
        EXPECT_TRUE(answered) << c.path << ": " << v.resultMessage().value_or("no message");
        EXPECT_EQ(names(*cards), (std::vector<std::string> { "Kept" }));
    }
}

TEST_F(CardConfigViewTest, ACancelledOrLatePickerShowsNothing)
{
    addCard("A");
    CardConfigView &v = open();
    // A cancelled picker closes the import sheet and shows no message or alert.
    picker.answer.reset();
    v.openImportSheet();
    v.importSheet()->selectButton()->click();
    EXPECT_FALSE(v.resultMessage());
    EXPECT_EQ(v.resultAlert(), nullptr);
    EXPECT_EQ(v.importSheet(), nullptr);

    // The list closes before the picker answers: the answer is dropped.
    picker.later = true;
    picker.answer = writeFile("late.json", *cards->exportCards(false));
    v.importCards(CardImportMode::replace);
    view.reset();
    QTest::qWait(50);
    EXPECT_EQ(names(*cards), (std::vector<std::string> { "A" }));
}
