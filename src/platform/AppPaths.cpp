/*
 * Builds every path from the environment at the moment of the call. The roots are HOME (else Qt's
 * home path) and the XDG base variables, each of which falls back to a folder under home. The
 * other methods append fixed names to configHome, dataHome or XDG_RUNTIME_DIR, and ensureDir
 * creates a folder when asked. Nothing is cached, so a changed HOME or XDG_* variable shows on the
 * next call.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillpane {

namespace {

QString home()
{
    // A HOME that is unset or set to an empty text falls back to QDir::homePath.
    QString h = qEnvironmentVariable("HOME");
    return h.isEmpty() ? QDir::homePath() : h;
}

// The base-directory rules ignore unset, empty and relative values.
QString xdgDir(const char *name, const QString &fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(name);
    // For example, XDG_CONFIG_HOME=relative/dir is ignored and gives <home>/.config, while
    // /tmp/c// is cleaned to /tmp/c.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(home() + QLatin1Char('/') + fallbackUnderHome);
}

} // namespace

QString AppPaths::configHome()
{
    return xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString AppPaths::downloadFolder()
{
    // Never a folder that is not there: a save into it would fail, and an open dialog would
    // start somewhere else without a word.
    for (const QString &folder :
         { QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), QDir::homePath() }) {
        // The download location is tried first, then home; each is kept only when it exists and is
        // a folder.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

QString AppPaths::dataHome()
{
    return xdgDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString AppPaths::configDir()
{
    return configHome() + QStringLiteral("/quillpane");
}

QString AppPaths::defaultsFile(const QString &domain)
{
    // An empty domain gives defaults.json, while "prefs" gives <configDir>/prefs.json.
    if (domain.isEmpty())
        return configDir() + QStringLiteral("/defaults.json");
    return configDir() + QLatin1Char('/') + domain + QStringLiteral(".json");
}

QString AppPaths::applicationSupport()
{
    return dataHome() + QStringLiteral("/Quillpane");
}

QString AppPaths::runtimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The same rule as xdgDir applies, but with no fallback under home: without a usable variable,
    // the runtime files go to Application Support.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime) + QStringLiteral("/quillpane");
    return applicationSupport();
}

QString AppPaths::autostartFile()
{
    return configHome() + QStringLiteral("/autostart/quillpane.desktop");
}

bool AppPaths::ensureDir(const QString &dir)
{
    // A folder that already exists is returned as it is, with its mode left untouched; only a path
    // created here gets owner-only permissions, and only on its leaf.
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace quillpane
