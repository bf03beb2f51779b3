#pragma once

#include <QByteArray>
#include <QString>

namespace quillpane {

// Whole-file writes that readers never see half done: a complete new file, owner-only
// (0600), replaces the old one, or the old one stays as it was.
class AtomicFile
{
public:
    // False with a readable reason in *error (when given) when the file was not replaced.
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
};

} // namespace quillpane
