/*
 * Tries canberra-gtk-play with the theme name first. Only when that is not on PATH does it look up
 * the theme's file itself and hand it to paplay.
 */
#include "platform/linux/SystemSoundPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace quillpane {

namespace {

// Searches the data directories in order and, within each, the extensions in order, returning the
// first file that exists; empty means none was found.
QString themeSoundFile(const QString &name)
{
    QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (dataDirs.isEmpty())
        dataDirs << QStringLiteral("/usr/share");
    for (const QString &dir : dataDirs) {
        for (const char *ext : { ".oga", ".ogg", ".wav" }) {
            const QString path =
                dir + QStringLiteral("/sounds/freedesktop/stereo/") + name + QLatin1String(ext);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

} // namespace

bool SystemSoundPlayer::play(const QString &name)
{
    // A slash would let the name reach outside the theme's sounds directory, so such names are
    // refused along with empty ones.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QString canberra = QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play"));
    if (!canberra.isEmpty())
        return QProcess::startDetached(canberra, { QStringLiteral("-i"), name });
    const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    const QString file = themeSoundFile(name);
    if (!paplay.isEmpty() && !file.isEmpty())
        return QProcess::startDetached(paplay, { file });
    return false;
}

} // namespace quillpane
