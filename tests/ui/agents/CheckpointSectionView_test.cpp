/*
 * Drives a real CheckpointSectionView against a CheckpointManager working on a temporary git
 * repository, with a fake clock dating each checkpoint. The fixture's helpers read what the
 * manager lists per project, take checkpoints through the manager, find message-box buttons by
 * their text and save screenshots in the light and dark schemes. The tests cover listing on show,
 * creating with its progress indicator, clearing and restoring through confirmation dialogs,
 * showing git's failure text, keeping names as plain text, and a creation that ends after its view
 * is gone. Asynchronous work is awaited with waitUntil and settle.
 */
#include "ui/agents/CheckpointSectionView.h"

#include "agents/CheckpointManager.h"
#include "fakes/FakeClock.h"
#include "ui/agents/AgentDateFormatter.h"
#include "ui/style/CardColors.h"
#include "ui/style/ThemeManager.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/PlainSymbolButton.h"

#include "support/GitProject.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace quillpane;
using namespace std::chrono_literals;
using quillpane::test::artefact;
using quillpane::test::settle;
using quillpane::test::waitUntil;

namespace {

class CheckpointSectionViewTest : public ::testing::Test
{
protected:
    // Each call builds a fresh view over the shared project, manager and formatter. The fixed size
    // keeps the grabbed images comparable.
    std::unique_ptr<CheckpointSectionView> section()
    {
        auto view = std::make_unique<CheckpointSectionView>("app", project.path(), manager, dates);
        view->resize(320, 160);
        return view;
    }
    // Returns the manager's list for the name, or a static empty vector when none is listed, so
    // the caller always gets a reference.
    const std::vector<Checkpoint> &listed(const std::string &name = "app")
    {
        static const std::vector<Checkpoint> none;
        const auto it = manager.checkpointsByProject().find(name);
        return it == manager.checkpointsByProject().end() ? none : it->second;
    }
    // Tells a project that was never listed apart from one listed as empty, which listed() cannot
    // do.
    bool isListed(const std::string &name) { return manager.checkpointsByProject().contains(name); }
    // Takes a checkpoint a minute after the last one, through the manager as an agent would.
    void takeCheckpoint()
    {
        // The one-minute step gives each checkpoint its own time. Six calls after the button's
        // checkpoint put the newest six minutes past the clock's start, matching the 12:06AM row
        // below.
        clock.advance(60s);
        bool done = false;
        // Only completion matters, so the result is ignored. The ASSERT fails the test if
        // waitUntil gives up before the callback runs.
        manager.createCheckpoint("app", project.path(), nullptr, [&](auto) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // Returns null when no button's text matches.
    static QAbstractButton *button(QMessageBox *box, const QString &text)
    {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Saves the view in both schemes; `mark`, when given, must show in each.
    void grab(QWidget &view, const char *name, std::optional<SystemColor> mark = std::nullopt)
    {
        // The palette is set per scheme and events are processed before grabbing, so each image
        // shows that scheme. Files get a _light or _dark suffix.
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            view.setPalette(paletteFor(scheme));
            view.setAutoFillBackground(true);
            QApplication::processEvents();
            const QImage image = view.grab().toImage();
            const std::string file = std::string(name) + (scheme == ColorScheme::dark ? "_dark.png" : "_light.png");
            EXPECT_TRUE(image.save(artefact(QString::fromStdString(file))));
            if (mark) {
                // The mark colour, resolved for the scheme, must appear within a tolerance of 40
                // somewhere in the image, showing that the marked element was painted.
                EXPECT_TRUE(test::hasPixelNear(image, systemColor(*mark).resolved(scheme), 40)) << file;
            }
        }
    }

    test::GitProject project;
    FakeClock clock;
    // Declared after clock, so the manager is built with a fake clock that already exists.
    CheckpointManager manager { clock };
    // UTC matches the TZ that GitProject sets, so the dates in rows agree with how checkpoints are
    // named.
    AgentDateFormatter dates { "en_US", "UTC" };
};

TEST_F(CheckpointSectionViewTest, ListsOnShowCreatesAndClearsAll)
{
    auto view = section();
    // Nothing is listed before show: the listing is requested on show, not on construction.
    EXPECT_FALSE(isListed("app"));
    view->show();
    // Shown: the listing is asked for and lands in the manager.
    ASSERT_TRUE(waitUntil([&] { return isListed("app"); }));
    EXPECT_TRUE(view->emptyLabel()->isVisible());
    EXPECT_EQ(view->emptyLabel()->text(), "No checkpoints yet");
    EXPECT_FALSE(view->menuButton()->isVisible());
    EXPECT_TRUE(view->createButton()->isVisible());
    EXPECT_EQ(view->createButton()->toolTip(), "Create checkpoint");
    grab(*view, "checkpoint_section_empty");

    // The indicator replaces the button until the creation ends; the row comes with the list.
    view->createButton()->click();
    EXPECT_TRUE(view->isCreating());
    EXPECT_FALSE(view->createButton()->isVisible());
    EXPECT_TRUE(view->progressIndicator()->isVisible());
    EXPECT_TRUE(view->progressIndicator()->isSpinning());
    ASSERT_TRUE(waitUntil([&] { return !view->isCreating(); }));
    EXPECT_TRUE(view->createButton()->isVisible());
    EXPECT_FALSE(view->progressIndicator()->isVisible());
    ASSERT_EQ(listed().size(), 1u);
    ASSERT_EQ(view->restoreButtons().size(), 1);
    // The row's hash equals the manager's, tying the view's model to the manager's listing.
    EXPECT_EQ(view->model().rows[0].commitHash, listed()[0].commitHash);
    EXPECT_FALSE(view->emptyLabel()->isVisible());

    // Seven checkpoints: the five newest, the menu.
    for (int i = 0; i < 6; ++i)
        takeCheckpoint();
    // One checkpoint from the button plus six from takeCheckpoint.
    ASSERT_EQ(listed().size(), 7u);
    // Only the five newest get rows and restore buttons, in the manager's order.
    ASSERT_EQ(view->restoreButtons().size(), 5);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(view->model().rows[i].id, listed()[i].id);
    EXPECT_TRUE(view->menuButton()->isVisible());
    // 2024-01-01 00:06 UTC was a Monday.
    EXPECT_EQ(view->model().rows[0].dateText, "Mon 1 Jan 12:06AM");
    grab(*view, "checkpoint_section_seven", SystemColor::blue);

    // Triggering the menu action opens a confirmation that the view keeps, so the test can inspect
    // and answer it.
    view->clearAllAction()->trigger();
    QMessageBox *box = view->clearConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Clear All Checkpoints?");
    EXPECT_EQ(box->informativeText(), "This will delete all checkpoints for app. This cannot be undone.");
    button(box, "Clear All")->click();
    // Clearing is asynchronous; the empty label coming back marks its end.
    ASSERT_TRUE(waitUntil([&] { return view->emptyLabel()->isVisible(); }));
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(view->menuButton()->isVisible());
    // The view drops its pointer once the dialog is answered.
    EXPECT_EQ(view->clearConfirmation(), nullptr);
}

TEST_F(CheckpointSectionViewTest, RestoreAsksFirstAndBringsTheFilesBack)
{
    auto view = section();
    view->show();
    // The checkpoint records tracked.txt as "first\n", GitProject's initial content. The change
    // written next is what the restore must undo.
    takeCheckpoint();
    ASSERT_EQ(view->restoreButtons().size(), 1);
    const CheckpointSectionModel before = view->model();
    project.write("tracked.txt", "changed\n");

    view->restoreButtons()[0]->click();
    ASSERT_TRUE(view->restoreConfirmation());
    EXPECT_EQ(view->restoreConfirmation()->text(), "Restore Checkpoint?");
    // Wide enough that a window manager's title bar shows the title whole beside its buttons.
    ASSERT_TRUE(waitUntil([&] { return view->restoreConfirmation()->isVisible(); }));
    QFont bold = view->restoreConfirmation()->font();
    bold.setBold(true);
    EXPECT_GE(view->restoreConfirmation()->width(),
              QFontMetrics(bold).horizontalAdvance("Restore Checkpoint?") + CheckpointSectionView::kWindowTitleControls);
    view->restoreConfirmation()->grab().save(test::artefact("checkpoint-restore-confirmation.png"));
    // The pending checkpoint is the row's. Cancelling leaves it set, as checked further down.
    EXPECT_EQ(view->checkpointToRestore(), listed()[0]);
    button(view->restoreConfirmation(), "Cancel")->click();
    EXPECT_EQ(view->restoreConfirmation(), nullptr);
    // Lets queued work run, so a restore wrongly started by Cancel would show in the checks below.
    settle();
    // Nothing ran: no safety checkpoint was taken and the change is still there.
    EXPECT_FALSE(isListed("app-pre-restore"));
    EXPECT_EQ(project.read("tracked.txt"), "changed\n");
    EXPECT_TRUE(view->checkpointToRestore().has_value());

    view->restoreButtons()[0]->click();
    button(view->restoreConfirmation(), "Restore")->click();
    // The file goes back to "first\n", its content when the checkpoint was taken.
    ASSERT_TRUE(waitUntil([&] { return project.read("tracked.txt") == "first\n"; }));
    // The safety checkpoint is listed under its own name; this project's rows stay.
    ASSERT_TRUE(waitUntil([&] { return isListed("app-pre-restore"); }));
    // The safety checkpoint is listed under another name, so this section's model is unchanged.
    EXPECT_EQ(view->model(), before);
}

TEST_F(CheckpointSectionViewTest, AFailedCheckpointSaysWhyInGitsOwnWords)
{
    // A folder outside any repository (none is looked for above the temporary folder).
    const QString plain = project.root() + "/plain";
    QDir().mkpath(plain);
    // Named "plain", so any checkpoints it makes are listed under that name.
    CheckpointSectionView view("plain", plain.toStdString(), manager, dates);
    view.resize(320, 160);
    view.show();
    EXPECT_FALSE(view.failureLabel()->isVisible());

    view.pressCreate();
    ASSERT_TRUE(waitUntil([&] { return !view.isCreating(); }));
    const std::string shown = view.model().failureText;
    // Only the start is checked, since git's full message may go on after it.
    EXPECT_TRUE(shown.starts_with("Git error: fatal: not a git repository")) << shown;
    EXPECT_TRUE(view.failureLabel()->isVisible());
    EXPECT_EQ(view.failureLabel()->text().toStdString(), shown);
    // Plain text, so git's output cannot be read as markup.
    EXPECT_EQ(view.failureLabel()->textFormat(), Qt::PlainText);
    grab(view, "checkpoint_section_failure", SystemColor::red);

    // The next attempt starts without it, and a success leaves none.
    QProcess init;
    init.setWorkingDirectory(plain);
    // Turning the folder into a repository lets the second attempt succeed.
    init.start("/usr/bin/git", { "init", "-q" });
    ASSERT_TRUE(init.waitForFinished(60000));
    view.pressCreate();
    // The old failure is cleared as soon as the next attempt starts, before it ends.
    EXPECT_TRUE(view.model().failureText.empty());
    ASSERT_TRUE(waitUntil([&] { return !view.isCreating(); }));
    EXPECT_TRUE(view.model().failureText.empty()) << view.model().failureText;
    EXPECT_FALSE(view.failureLabel()->isVisible());
    // The successful checkpoint gives this project its single row.
    EXPECT_EQ(view.model().rows.size(), 1u);
}

TEST_F(CheckpointSectionViewTest, ProjectNameIsPlainTextInTheConfirmation)
{
    // A project name containing markup, to check that it is shown literally.
    CheckpointSectionView view("<b>app</b>", project.path(), manager, dates);
    view.show();
    view.pressClearAll();
    ASSERT_TRUE(view.clearConfirmation());
    // qt_msgbox_informativelabel is the object name QMessageBox gives its informative-text label.
    const QLabel *message = view.clearConfirmation()->findChild<QLabel *>("qt_msgbox_informativelabel");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), "This will delete all checkpoints for <b>app</b>. This cannot be undone.");
    // Rejected, so no clear runs and no dialog stays open.
    view.clearConfirmation()->reject();
}

TEST_F(CheckpointSectionViewTest, ACreationEndingAfterTheSectionIsGoneTouchesNothing)
{
    auto view = section();
    view->show();
    view->pressCreate();
    // The view is destroyed while its creation is still running. The manager must still finish and
    // list the checkpoint, and settle lets late callbacks run with the view gone.
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return listed().size() == 1; }));
    settle();
}

} // namespace
