/*
 * Tests that UpdateResultPresenter turns UpdaterManager results into at most one message box, and
 * only for checks the user asked for. Each case serves its feed from a local FixtureHTTPServer and
 * runs one background check followed by two user checks. It counts lastUpdateCheckChanged
 * emissions to know when each check has finished. The presenter gets its parent window through a
 * callback and opens release pages through a fake URL opener, so nothing leaves the test. A second
 * test checks that automatic checks run at once and then repeat, and that they never start without
 * a feed.
 */
#include "app/UpdateResultPresenter.h"

#include "app/UpdaterManager.h"
#include "fakes/FakeUrlOpener.h"
#include "fakes/FixtureHTTPServer.h"
#include "sources/SecureURLSession.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// What each check says, asked for by the user or run in the background: the user hears one
// answer; the background says nothing, and a found update shows only as the Update capsule.
TEST(UpdateResultPresenterTest, UserChecksAnswerOnceBackgroundChecksStayQuiet)
{
    // Each case holds the server status, the feed body, the start of the dialog text for a user
    // check, whether the dialog offers the release page, and whether an update should count as
    // available.
    struct Case
    {
        const char *name;
        int status;
        QByteArray feed;
        const char *text; // the dialog's text for a user check
        bool offersPage;
        bool available;
    };
    // A version of "<b>1" is not a valid version, so this case must end as a failed check.
    const Case cases[] = {
        { "found", 200, R"({"version":"2.0.0","url":"https://example.org/releases/2.0.0"})",
          "Quillpane 2.0.0 is available.", true, true },
        { "up to date", 200, R"({"version":"1.0.0","url":"https://example.org/releases/1.0.0"})",
          "You're up to date.", false, false },
        { "failed", 500, "{}", "Quillpane could not check for updates.", false, false },
        { "markup in the feed stays text", 200, R"({"version":"<b>1","url":"https://example.org/x"})",
          "Quillpane could not check for updates.", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHTTPServer server([&](const FixtureRequest &) { return FixtureResponse::json(c.status, c.feed); });
        ASSERT_TRUE(server.start());
        SecureURLSession session;
        // The installed version "1.0.0" is compared with the feed's version: 2.0.0 is newer, and
        // 1.0.0 is equal.
        UpdaterManager updater(server.url("/feed.json"), "1.0.0", session);
        QWidget window;
        window.show();
        FakeUrlOpener opener;
        std::vector<QUrl> &opened = opener.opened;
        UpdateResultPresenter presenter(updater, opener, [&] { return &window; });

        int finished = 0;
        // This counter is the only completion signal the test uses, so each case expects exactly
        // one emission per check, whatever the outcome.
        QObject::connect(&updater, &UpdaterManager::lastUpdateCheckChanged, [&] { ++finished; });
        updater.checkInBackground();
        ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }));
        // Pending events are run first, so any queued reaction of the presenter has happened
        // before the test asserts that no dialog exists.
        QCoreApplication::processEvents();
        EXPECT_EQ(presenter.dialog(), nullptr);
        EXPECT_EQ(updater.isUpdateAvailable(), c.available); // the capsule follows this

        updater.checkForUpdates();
        ASSERT_TRUE(test::waitUntil([&] { return finished == 2; }));
        QMessageBox *box = presenter.dialog();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        // The dialog is parented to the window the callback returns, and it uses plain text, so
        // feed content is never shown as markup.
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_TRUE(box->text().startsWith(QString::fromUtf8(c.text))) << box->text().toStdString();
        QPushButton *open = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "Open Release Page")
                open = qobject_cast<QPushButton *>(b);
        EXPECT_EQ(open != nullptr, c.offersPage);
        if (open) {
            open->click();
            QCoreApplication::processEvents();
            // The button opens the page named in the feed through the opener, once.
            EXPECT_EQ(opened, std::vector<QUrl> { QUrl("https://example.org/releases/2.0.0") });
        }
        // Asked again: the new answer replaces the old one, never a second dialog.
        updater.checkForUpdates();
        ASSERT_TRUE(test::waitUntil([&] { return finished == 3; }));
        QCoreApplication::processEvents();
        // Counting the visible top-level message boxes after the third check shows that the
        // earlier answer was replaced.
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown += qobject_cast<QMessageBox *>(w) && w->isVisible();
        EXPECT_EQ(shown, 1);
    }
}

TEST(UpdateResultPresenterTest, AutomaticChecksStartAtOnceAndRepeatOnlyWithAFeed)
{
    int requests = 0;
    FixtureHTTPServer server([&](const FixtureRequest &) {
        ++requests;
        return FixtureResponse::json(200, R"({"version":"2.0.0","url":"https://example.org/r"})");
    });
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    UpdaterManager updater(server.url("/feed.json"), "1.0.0", session);
    FakeUrlOpener opener;
    // This callback gives no parent window. No dialog is expected anyway, because automatic checks
    // are background checks.
    UpdateResultPresenter presenter(updater, opener, [] { return nullptr; });
    // At a 200 ms interval, two requests show that the first check ran at start and that the timer
    // repeated it.
    updater.startAutomaticChecks(std::chrono::milliseconds(200));
    ASSERT_TRUE(test::waitUntil([&] { return requests >= 2; }));
    EXPECT_TRUE(updater.isUpdateAvailable());
    EXPECT_EQ(presenter.dialog(), nullptr);

    // With an empty feed URL no check starts, so even after events run no check result is
    // recorded.
    UpdaterManager noFeed(QString(), "1.0.0", session);
    noFeed.startAutomaticChecks(std::chrono::milliseconds(10));
    QCoreApplication::processEvents();
    EXPECT_FALSE(noFeed.lastUpdateCheck());
}

} // namespace
} // namespace quillpane
