#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace quillpane {

namespace {

// Linux gives up after 40 links as well.
constexpr int kMaxLinkDepth = 40;

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The path of the file a chain of links ends at (which need not exist yet), or an empty
// text when the chain loops or is too long.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == kMaxLinkDepth)
            return {};
        info.setFile(info.symLinkTarget());
    }
    return info.filePath();
}

// A link is replaced by a temporary file renamed over it: QSaveFile would follow the link.
// Writes each piece `pieces` hands over; false, with the reason, when one did not go in or
// `pieces` did not hand over the whole.
bool writePieces(QFileDevice &file, const AtomicFile::Pieces &pieces, QString *error)
{
    bool written = true;
    const bool whole = pieces([&](std::string_view piece) {
        written = file.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
        return written;
    });
    if (!written)
        return setError(error, file.errorString());
    if (!whole)
        return setError(error, QStringLiteral("the content was not handed over whole"));
    return true;
}

bool replaceLink(const QString &path, const AtomicFile::Pieces &pieces, QFileDevice::Permissions mode,
                 QString *error)
{
    const QFileInfo info(path);
    QTemporaryFile file(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!file.open())
        return setError(error, file.errorString());
    if (!file.setPermissions(mode))
        return setError(error, file.errorString());
    if (!writePieces(file, pieces, error))
        return false;
    if (!file.flush())
        return setError(error, file.errorString());
    if (::fsync(file.handle()) != 0)
        return setError(error, QString::fromLocal8Bit(std::strerror(errno)));
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return setError(error, QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return true;
}

} // namespace

bool AtomicFile::write(const QString &path, const QByteArray &bytes, QString *error)
{
    return write(path, bytes, Options {}, error);
}

bool AtomicFile::write(const QString &path, const QByteArray &bytes, const Options &options, QString *error)
{
    return write(
        path, [&bytes](const Put &put) { return put(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))); },
        options, error);
}

bool AtomicFile::write(const QString &path, const Pieces &pieces, QString *error)
{
    return write(path, pieces, Options {}, error);
}

bool AtomicFile::write(const QString &path, const Pieces &pieces, const Options &options, QString *error)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!options.followSymlink)
            return replaceLink(path, pieces, options.mode, error);
        target = finalTarget(path);
        if (target.isEmpty())
            return setError(error, QString::fromLocal8Bit(std::strerror(ELOOP)));
    }
    QFileDevice::Permissions mode = options.mode;
    if (options.keepMode) {
        const QFileInfo existing(target);
        // The *User flags tell what this process may do, not the file's own bits.
        if (existing.exists())
            mode = existing.permissions()
                & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    QSaveFile file(target);
    const auto fail = [&] {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (!file.setPermissions(mode))
        return fail();
    if (!writePieces(file, pieces, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return setError(error, file.errorString());
    return true;
}

} // namespace quillpane
