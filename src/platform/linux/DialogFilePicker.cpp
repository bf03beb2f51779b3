/*
 * Opens a non-blocking Qt file dialog set up from the picker options. When the dialog finishes, it
 * reports the chosen absolute path, or nullopt, through the callback. The dialog deletes itself on
 * close. The callback sits in a shared holder that the finished handler empties before calling it.
 */
#include "platform/linux/DialogFilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace quillpane {

void DialogFilePicker::open(const FilePickerOptions &options,
                            std::function<void(std::optional<std::string>)> done)
{
    // The parent comes from the installed DialogParent at each open; with none set, or when it
    // returns null, the dialog has no parent.
    auto *dialog = new QFileDialog(m_dialogParent ? m_dialogParent() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(options.foldersOnly ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (options.foldersOnly)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (options.showsHidden)
        dialog->setFilter(dialog->filter() | QDir::Hidden);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog has no message line: the message is its title.
    dialog->setWindowTitle(QString::fromStdString(options.message));
    if (!options.prompt.empty())
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(options.prompt));
    if (options.directory)
        dialog->setDirectory(QString::fromStdString(*options.directory));
    if (!options.nameFilters.empty()) {
        QStringList filters;
        for (const std::string &filter : options.nameFilters)
            filters << QString::fromStdString(filter);
        dialog->setNameFilters(filters);
    }
    if (options.fileName)
        dialog->selectFile(QString::fromStdString(*options.fileName));
    // Held behind a shared pointer so the finished handler can empty it, and any later finished
    // signal returns early.
    auto callback = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(done));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, callback](int result) {
        if (!*callback)
            return;
        auto call = std::move(*callback);
        *callback = nullptr; // exactly once
        const QStringList files = dialog->selectedFiles();
        // A rejected dialog or an empty selection reports nullopt.
        if (result == QDialog::Accepted && !files.isEmpty())
            call(QFileInfo(files.first()).absoluteFilePath().toStdString());
        else
            call(std::nullopt);
    });
    dialog->open();
}

} // namespace quillpane
