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
bool replaceLink(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode, QString *error)
{
    const QFileInfo info(path);
    QTemporaryFile file(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!file.open())
        return setError(error, file.errorString());
    if (!file.setPermissions(mode) || file.write(bytes) != bytes.size() || !file.flush())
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
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!options.followSymlink)
            return replaceLink(path, bytes, options.mode, error);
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
    if (file.write(bytes) != bytes.size())
        return fail();
    if (!file.commit())
        return setError(error, file.errorString());
    return true;
}

} // namespace quillpane
