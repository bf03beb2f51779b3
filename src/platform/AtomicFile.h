#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace quillpane {

// Whole-file writes that readers never see half done: a complete new file replaces the old
// one, or the old one stays as it was.
class AtomicFile
{
public:
    struct Options
    {
        // The mode of a new file, and of a replaced one unless keepMode is set.
        QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // A file that already exists keeps its own mode (a file of another program).
        bool keepMode = false;
        // A symbolic link at the path is written through: its final target is replaced and
        // the link stays. Off: the link itself is replaced by the new file, and nothing
        // outside the path's folder is touched.
        bool followSymlink = true;
    };

    // Owner-only (0600), written through links. False with a readable reason in *error
    // (when given) when the file was not replaced.
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    static bool write(const QString &path, const QByteArray &bytes, const Options &options,
                      QString *error = nullptr);
};

} // namespace quillpane
