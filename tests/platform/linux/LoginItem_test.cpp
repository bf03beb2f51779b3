/*
 * Checks the XDG autostart login item in a temporary home. Registering writes a desktop entry
 * whose Exec line quotes the program path, registering twice succeeds, and removing a missing
 * entry also succeeds. A path with a newline is refused without writing a file, and a table pins
 * execValue's quoting.
 */
#include "fakes/TempHome.h"
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quillpane;

TEST(XdgAutostartLoginItem, RegisterWritesTheAutostartEntryAndUnregisterRemovesIt)
{
    TempHome home;
    // Points the config root into the temporary home, so the entry is expected under cfg/autostart
    // there.
    home.set("XDG_CONFIG_HOME", home.path() + "/cfg");
    XdgAutostartLoginItem item(home.path() + "/my apps/quillpane");
    const QString file = home.path() + "/cfg/autostart/quillpane.desktop";

    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    std::string error;
    ASSERT_TRUE(item.registerItem(&error)) << error;
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"" + home.path() + "/my apps/quillpane\"\n")) << text.toStdString();

    ASSERT_TRUE(item.registerItem(&error)) << "registering twice is fine";
    ASSERT_TRUE(item.unregisterItem(&error)) << error;
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    EXPECT_TRUE(item.unregisterItem(&error)) << "removing a missing entry is no failure";

    // A newline in the path would start another key in the entry, so registration must fail with a
    // message and leave no file.
    XdgAutostartLoginItem broken(QStringLiteral("/opt/q\nExec=evil"));
    EXPECT_FALSE(broken.registerItem(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(XdgAutostartLoginItem, ExecValueQuotesAndEscapesThePath)
{
    // Dollar, backtick, quote and backslash get a backslash, and that backslash is itself doubled;
    // a percent becomes %%, and an empty result marks a refused path.
    const std::pair<QString, QString> cases[] = {
        { "/usr/bin/quillpane", R"("/usr/bin/quillpane")" },
        { "/a b/$HOME/`x`", R"("/a b/\\$HOME/\\`x\\`")" },
        { R"(/a"b\c)", R"("/a\\"b\\\\c")" },
        { "/100%/q", R"("/100%%/q")" },
        { "/tab\there", "" },
    };
    for (const auto &[path, exec] : cases)
        EXPECT_EQ(XdgAutostartLoginItem::execValue(path), exec) << path.toStdString();
}
