#include "platform/AppPaths.h"

#include "fakes/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillpane;

// The export and import dialogs open in the download folder the desktop names, else the home
// folder: never in a folder that is not there.
TEST(AppPaths, DownloadFolderIsOneThatExists)
{
    const struct
    {
        const char *name;
        const char *userDirs; // the line of user-dirs.dirs, or none
        bool separateConfigHome; // user-dirs.dirs under $XDG_CONFIG_HOME rather than ~/.config
        std::vector<const char *> folders; // made under the home
        const char *expected; // under the home; "" is the home itself
    } cases[] = {
        { "no Downloads folder", nullptr, false, {}, "" },
        { "the usual Downloads", nullptr, false, { "Downloads" }, "Downloads" },
        { "named by the desktop",
          "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"",
          false,
          { "Telechargements", "Downloads" },
          "Telechargements" },
        { "named by the desktop under XDG_CONFIG_HOME",
          "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"",
          true,
          { "Incoming" },
          "Incoming" },
        { "named but missing", "XDG_DOWNLOAD_DIR=\"$HOME/Gone\"", false, { "Downloads" }, "" },
        { "named as the home", "XDG_DOWNLOAD_DIR=\"$HOME/\"", false, {}, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QDir dir(home.path());
        for (const char *folder : c.folders)
            ASSERT_TRUE(dir.mkpath(QString::fromUtf8(folder)));
        if (c.userDirs) {
            QString config = home.path() + QStringLiteral("/.config");
            if (c.separateConfigHome) {
                config = home.path() + QStringLiteral("/elsewhere");
                home.set("XDG_CONFIG_HOME", config);
            }
            ASSERT_TRUE(QDir().mkpath(config));
            QFile file(config + QStringLiteral("/user-dirs.dirs"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(c.userDirs) + "\n");
        }
        const QString expected = *c.expected ? dir.filePath(QString::fromUtf8(c.expected)) : home.path();
        EXPECT_EQ(QDir::cleanPath(AppPaths::downloadFolder()), QDir::cleanPath(expected));
    }
    // Without a home that exists, nothing is offered.
    TempHome gone;
    gone.set("HOME", gone.path() + QStringLiteral("/missing"));
    EXPECT_TRUE(AppPaths::downloadFolder().isEmpty());
}
