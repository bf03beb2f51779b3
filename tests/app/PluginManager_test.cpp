/*
 * Checks how a plugin's file name yields its name and refresh interval, and how PluginManager
 * keeps its folder under a temporary home, picks and sorts the entries found there, and follows
 * changes while it is watching.
 */
#include "app/PluginManager.h"

#include "support/EventLoop.h"
#include "fakes/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillpane {
namespace {

TEST(PluginFileNameTest, NameAndIntervalFromFileName)
{
    struct Case
    {
        const char *file;
        const char *name;
        std::optional<double> interval;
    };
    // The interval is the part before the extension when three or more parts exist: a number and a
    // unit of s, m, h or d, so 5m gives 300 and 2h gives 7200. Otherwise that part belongs to the
    // name.
    const Case cases[] = {
        { "cpu.10s.sh", "cpu", 10 },
        { "disk.usage.5m.py", "disk.usage", 300 },
        { "backup.2h.sh", "backup", 7200 },
        { "sync.1d.rb", "sync", 86400 },
        { "weather.sh", "weather", std::nullopt },
        { "tool.beta.sh", "tool.beta", std::nullopt },
        { "report.1d", "report", std::nullopt }, // two parts: the last is the extension
        { "cpu.5M.sh", "cpu.5M", std::nullopt }, // unit letters are lower case only
        { "noext", "noext", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto plugin = parsePluginFileName(std::string("/p/") + c.file);
        EXPECT_EQ(plugin.id, c.file);
        EXPECT_EQ(plugin.path, std::string("/p/") + c.file);
        EXPECT_EQ(plugin.name, c.name);
        EXPECT_EQ(plugin.refreshInterval, c.interval);
    }
}

// A two-line shell script; executable decides only the owner's execute bit, which the scan uses to
// accept files without a script extension.
void writeFile(const QString &path, bool executable)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho 1\n");
    f.close();
    auto perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    f.setPermissions(perms);
}

std::vector<std::string> ids(const PluginManager &m)
{
    std::vector<std::string> out;
    for (const auto &p : m.plugins())
        out.push_back(p.id);
    return out;
}

TEST(PluginManagerTest, CreatesFolderUnderApplicationSupport)
{
    TempHome home;
    PluginManager manager;
    // The folder lies in the temporary home's .local/share, and constructing the manager already
    // created it.
    EXPECT_EQ(manager.pluginDirectoryPath(), home.path() + "/.local/share/Quillpane/Plugins");
    EXPECT_TRUE(QFileInfo(manager.pluginDirectoryPath()).isDir());
}

TEST(PluginManagerTest, ScanFiltersAndSortsEntries)
{
    TempHome home;
    PluginManager manager;
    const QString dir = manager.pluginDirectoryPath();
    writeFile(dir + "/notes.txt", false); // neither executable nor a script
    writeFile(dir + "/runme", true); // executable without extension
    writeFile(dir + "/.hidden.sh", true);
    ASSERT_TRUE(QDir(dir).mkdir("x.sh")); // folders never count
    writeFile(dir + "/gamma.PY", false); // extension compared lower-cased
    writeFile(dir + "/beta.sh", false);
    writeFile(dir + "/Alpha.1m.sh", false);

    manager.scanPlugins();
    // Kept: scripts by extension and executables without one. Dropped: a plain text file, a hidden
    // file and a folder named like a script. What remains is in name order.
    EXPECT_EQ(ids(manager), (std::vector<std::string> { "Alpha.1m.sh", "beta.sh", "gamma.PY", "runme" }));
    // Alpha.1m.sh sorts first, and its 1m gives 60 seconds.
    EXPECT_EQ(manager.plugins().front().refreshInterval, 60);

    // The folder gone: an empty list, no failure.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    // A missing folder empties the list instead of failing.
    manager.scanPlugins();
    EXPECT_TRUE(manager.plugins().empty());
}

TEST(PluginManagerTest, WatchRescansOnChanges)
{
    TempHome home;
    PluginManager manager;
    manager.startMonitoring();
    ASSERT_TRUE(manager.isMonitoring());
    EXPECT_TRUE(manager.plugins().empty());
    const QString dir = manager.pluginDirectoryPath();

    writeFile(dir + "/cpu.10s.sh", false);
    EXPECT_TRUE(test::waitUntil([&] { return manager.plugins().size() == 1; }));
    // A rename drops the old entry and lists the new one in its place.
    ASSERT_TRUE(QFile::rename(dir + "/cpu.10s.sh", dir + "/mem.5s.sh"));
    EXPECT_TRUE(test::waitUntil([&] { return ids(manager) == std::vector<std::string> { "mem.5s.sh" }; }));
    ASSERT_TRUE(QFile::remove(dir + "/mem.5s.sh"));
    EXPECT_TRUE(test::waitUntil([&] { return manager.plugins().empty(); }));

    manager.stopMonitoring();
    writeFile(dir + "/late.sh", false);
    // Gives the event loop 200 ms so that a watcher still running would have had time to rescan.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(manager.plugins().empty());
}

} // namespace
} // namespace quillpane
