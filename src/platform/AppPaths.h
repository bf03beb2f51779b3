#pragma once

#include <QString>

namespace quillpane {

// Where the program keeps its files. Every path is computed from HOME and XDG_* at the
// moment it is asked for, so a test (or a second instance) can run in a temporary home.
class AppPaths
{
public:
    // $XDG_CONFIG_HOME, else ~/.config.
    static QString configHome();
    // $XDG_DATA_HOME, else ~/.local/share.
    static QString dataHome();

    // The user-defaults folder: <configHome>/quillpane.
    static QString configDir();
    // The file of one user-defaults domain: defaults.json for the standard domain (empty
    // name), "<domain>.json" otherwise (e.g. group.com.quillpane.json).
    static QString defaultsFile(const QString &domain = {});
    // Application Support: <dataHome>/Quillpane.
    static QString applicationSupport();
    // Per-session runtime files (the single-instance lock): $XDG_RUNTIME_DIR/quillpane,
    // else Application Support.
    static QString runtimeDir();
    // The login item: <configHome>/autostart/quillpane.desktop.
    static QString autostartFile();
    // Where the export and import dialogs open: the download folder as the desktop names it
    // (XDG_DOWNLOAD_DIR of <configHome>/user-dirs.dirs, else ~/Downloads) when that folder
    // exists, else the home folder when it exists; empty when neither does.
    static QString downloadFolder();

    // Creates dir (and its parents) when missing; a new leaf folder gets mode 0700.
    static bool ensureDir(const QString &dir);
};

} // namespace quillpane
