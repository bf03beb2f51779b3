/*
 * Opens the file picker for real and drives the QFileDialog it shows. openDialog finds the visible
 * dialog among the top-level widgets, and the tests check how FilePickerOptions became dialog
 * settings: title, file mode, filters, accept label, folder, hidden entries and parent. Each test
 * then accepts or rejects the dialog and checks the callback. open returns without blocking, and
 * each dialog yields exactly one answer: an absolute path, or nullopt on cancel.
 */
#include "platform/linux/DialogFilePicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

QFileDialog *openDialog()
{
    // Runs pending events first, so a dialog shown through the event loop is visible by the time
    // the top-level widgets are searched. Returns null when none is showing.
    QCoreApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

TEST(DialogFilePicker, ReportsTheChosenFileOrCancelExactlyOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("data.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    DialogFilePicker picker;
    QWidget window;
    window.show();
    // The parent comes from a callback that gives the window only while it is visible. The dialog
    // is expected to sit on it.
    picker.setDialogParent([&]() -> QWidget * { return window.isVisible() ? &window : nullptr; });
    // Aggregate-initialised: the message becomes the dialog's title, the starting folder is the
    // temporary directory, and data.json is the preselected name. The two false flags leave files
    // selectable and hidden entries at the default.
    FilePickerOptions options { "Re-select the file to restore access", "Choose", dir.path().toStdString(),
                                std::string("data.json"), false, false, { "JSON (*.json)" } };
    std::vector<std::optional<std::string>> answers;
    picker.open(options, [&](std::optional<std::string> chosen) { answers.push_back(std::move(chosen)); });
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Re-select the file to restore access");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList { "JSON (*.json)" });
    // The desktop's dialog where it has one, above the program's window.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_TRUE(answers.empty()); // it does not block
    dialog->selectFile(path);
    // QFileDialog declares accept as protected, so the call goes through QDialog's public accept,
    // which still dispatches to the file dialog's own.
    static_cast<QDialog *>(dialog)->accept();
    // Lets the dialog's finish handling run before the answers are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    // The chosen file comes back as an absolute path.
    EXPECT_EQ(answers[0], QFileInfo(path).absoluteFilePath().toStdString());

    picker.open(options, [&](std::optional<std::string> chosen) { answers.push_back(std::move(chosen)); });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // A cancel yields nullopt as the second answer, not a path or no answer at all.
    dialog->reject();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt);
}

TEST(DialogFilePicker, FolderPanelShowsHiddenFoldersAndGivesTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder whose name starts with a dot, so it is listed only when the dialog shows hidden
    // entries.
    const QString folder = dir.filePath(".agent");
    ASSERT_TRUE(QDir().mkpath(folder));

    DialogFilePicker picker;
    FilePickerOptions options;
    options.message = "Grant access to Codex CLI data folder to track usage and costs";
    options.prompt = "Grant Access";
    options.directory = dir.path().toStdString();
    options.fileName = ".agent";
    options.foldersOnly = true;
    options.showsHidden = true;
    std::vector<std::optional<std::string>> answers;
    picker.open(options, [&](std::optional<std::string> chosen) { answers.push_back(std::move(chosen)); });
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // foldersOnly turns into Directory mode with ShowDirsOnly, and showsHidden adds QDir::Hidden
    // to the filter.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->filter().testFlag(QDir::Hidden));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Grant Access");
    EXPECT_EQ(dialog->windowTitle(), QString::fromStdString(options.message));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(dir.path()).absolutePath());
    dialog->selectFile(folder);
    static_cast<QDialog *>(dialog)->accept();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    // The folder itself is reported, as an absolute path.
    EXPECT_EQ(answers[0], QFileInfo(folder).absoluteFilePath().toStdString());
}
