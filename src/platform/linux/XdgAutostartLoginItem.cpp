/*
 * Writes, removes and checks the autostart desktop entry that launches the stored executable at
 * login. registerItem first turns the path into an Exec value through execValue and then makes
 * sure the autostart folder exists. It then writes the whole entry through QSaveFile.
 * unregisterItem deletes the file, and status looks only at whether that file exists. Each failure
 * returns false and, when the caller passed an error string, fills it.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quillpane {

namespace {

// The error out-parameter is optional: callers pass theirs straight through, and a null pointer
// simply drops the message.
void setError(std::string *error, const QString &text)
{
    if (error)
        *error = text.toStdString();
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executable)
    : m_executable(std::move(executable))
{
}

QString XdgAutostartLoginItem::execValue(const QString &executable)
{
    QString quoted;
    for (const QChar c : executable) {
        // Any control character rejects the whole path with an empty result, which registerItem
        // reports as an unusable path.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
        // Inside a quoted argument these four take a backslash; "%" is doubled for field codes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A literal "%" becomes "%%". For example, "/opt/run 100%" becomes "/opt/run 100%%".
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The value is itself a string value, whose own escaping doubles every backslash.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // The surrounding quotes keep a path with spaces as one argument. For example, "/opt/a b$c"
    // becomes "/opt/a b\$c" in the loop, then "/opt/a b\\$c" after doubling, and is returned as
    // "\"/opt/a b\\$c\"".
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool XdgAutostartLoginItem::registerItem(std::string *error)
{
    const QString exec = execValue(m_executable);
    // The executable is checked separately because execValue of an empty path is not empty: it
    // returns the two quote characters.
    if (m_executable.isEmpty() || exec.isEmpty()) {
        setError(error, QStringLiteral("the program path cannot be used in an autostart entry"));
        return false;
    }
    const QString path = AppPaths::autostartFile();
    const QString dir = QFileInfo(path).absolutePath();
    // The folder is created only when it is not already a directory.
    if (!QFileInfo(dir).isDir() && !AppPaths::ensureDir(dir)) {
        setError(error, QStringLiteral("cannot create %1").arg(dir));
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quillpane\n"
                                         "Comment=Small live cards of data in the system tray\n"
                                         "Exec=%1\n"
                                         "Icon=%2\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec, QString::fromLatin1(desktopEntry::kId));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool XdgAutostartLoginItem::unregisterItem(std::string *error)
{
    const QString path = AppPaths::autostartFile();
    QFile file(path);
    // A missing file counts as success, so unregistering twice is not an error.
    if (!file.exists())
        return true;
    if (!file.remove()) {
        setError(error, QStringLiteral("cannot remove %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

LoginItem::Status XdgAutostartLoginItem::status() const
{
    // Any existing file reports Enabled, whatever its contents; no other state is derived from it.
    return QFileInfo::exists(AppPaths::autostartFile()) ? Status::Enabled : Status::NotRegistered;
}

} // namespace quillpane
