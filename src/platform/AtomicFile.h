#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <string_view>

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

    // Takes the next piece of the new file; false when it could not be written.
    using Put = std::function<bool(std::string_view piece)>;
    // Hands the new file's content to `put` piece by piece; false when it could not, or would
    // not, hand all of it over.
    using Pieces = std::function<bool(const Put &put)>;
    // The same, for a file written in pieces, so that its whole content is never held at once.
    // The old file is replaced only when `pieces` handed over everything; otherwise it stays.
    static bool write(const QString &path, const Pieces &pieces, QString *error = nullptr);
    static bool write(const QString &path, const Pieces &pieces, const Options &options, QString *error = nullptr);
};

} // namespace quillpane
