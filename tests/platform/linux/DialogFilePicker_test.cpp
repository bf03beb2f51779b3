#include "platform/linux/DialogFilePicker.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

QFileDialog *openDialog()
{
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
    picker.setDialogParent([&]() -> QWidget * { return window.isVisible() ? &window : nullptr; });
    FilePickerOptions options { "Re-select the file to restore access", "Choose", dir.path().toStdString(),
                                std::string("data.json") };
    std::vector<std::optional<std::string>> answers;
    picker.open(options, [&](std::optional<std::string> chosen) { answers.push_back(std::move(chosen)); });
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Re-select the file to restore access");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // The desktop's dialog where it has one, above the program's window.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_TRUE(answers.empty()); // it does not block
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], QFileInfo(path).absoluteFilePath().toStdString());

    picker.open(options, [&](std::optional<std::string> chosen) { answers.push_back(std::move(chosen)); });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt);
}
