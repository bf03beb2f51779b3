/*
 * Tests how the defaults store behaves on Linux: where AppPaths puts its files under HOME and the
 * XDG variables, and how JsonFileUserDefaults keeps values in a JSON file. Each test makes a
 * TempHome first, so every path resolves inside a scratch home. The JSON store is checked through
 * its own getters and also by reading the file back with the small stat and read helpers below.
 * The tests cover round trips, atomic replacement with mode 0600, held and background writes,
 * lazily built values and unreadable files. The last test uses FakeUserDefaults to pin the
 * typed-read conversions that the interface gives every implementation.
 */
#include "fakes/FakeUserDefaults.h"
#include "fakes/TempHome.h"
#include "platform/AppPaths.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <cmath>
#include <sys/stat.h>

using namespace quillpane;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent directories first, so it can seed a store path before the store has made its
// own directory. The ASSERT only leaves this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Keeps only the permission, setuid, setgid and sticky bits, so the result can be compared
// directly with an octal mode such as 0600.
unsigned modeOf(const QString &path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// The stat result is not checked. On failure the value-initialised struct gives inode 0.
ino_t inodeOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Lists only the copies the store sets aside for unreadable files, which carry an ".unreadable-"
// suffix after the original name.
QStringList asideFiles(const QString &dir)
{
    return QDir(dir).entryList({ QStringLiteral("*.unreadable-*") }, QDir::Files);
}

} // namespace

// With no XDG variables set, runtimeDir falls back to the application-support directory. Once
// XDG_RUNTIME_DIR is set, it becomes a lowercase subdirectory of that variable.
TEST(AppPaths, EveryPathFollowsHomeAndXdgVariables)
{
    TempHome home;
    const QString h = home.path();
    EXPECT_EQ(AppPaths::defaultsFile(), h + "/.config/quillpane/defaults.json");
    EXPECT_EQ(AppPaths::defaultsFile("group.com.quillpane"),
              h + "/.config/quillpane/group.com.quillpane.json");
    EXPECT_EQ(AppPaths::applicationSupport(), h + "/.local/share/Quillpane");
    EXPECT_EQ(AppPaths::runtimeDir(), h + "/.local/share/Quillpane");
    EXPECT_EQ(AppPaths::autostartFile(), h + "/.config/autostart/quillpane.desktop");

    // The trailing slash on XDG_DATA_HOME must not produce a double slash: "/data/" still yields
    // "/data/Quillpane".
    home.set("XDG_CONFIG_HOME", h + "/cfg");
    home.set("XDG_DATA_HOME", h + "/data/");
    home.set("XDG_RUNTIME_DIR", h + "/run");
    EXPECT_EQ(AppPaths::defaultsFile(), h + "/cfg/quillpane/defaults.json");
    EXPECT_EQ(AppPaths::applicationSupport(), h + "/data/Quillpane");
    EXPECT_EQ(AppPaths::runtimeDir(), h + "/run/quillpane");
    EXPECT_EQ(AppPaths::autostartFile(), h + "/cfg/autostart/quillpane.desktop");

    // Relative values are not base directories and are ignored.
    home.set("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(AppPaths::configDir(), h + "/.config/quillpane");
}

// The first store is scoped so that its destructor runs before the second store reopens the same
// file, which stands in for an application restart.
TEST(JsonFileUserDefaults, ValuesKeepTheirKindAcrossARestart)
{
    TempHome home;
    const Json cardConfigs =
        Json::parse(R"([{"id":"A","name":"Disk","refreshInterval":60.0,"enabled":true}])");
    {
        JsonFileUserDefaults d(JsonFileUserDefaults::standardPath());
        d.setBool("launchAtLogin", false);
        d.setInteger("userId", 42);
        // An integral value given to setDouble must still read back as a JSON float after the
        // restart, and setInteger must stay an integer.
        d.setDouble("defaultRefreshInterval", 60);
        d.setDouble("fraction", 2.5);
        d.setString("userEmail", "");
        d.setString("weatherLocation", "Zürich");
        d.setValue("cardConfigs", cardConfigs);
        d.setString("gone", "x");
        d.remove("gone");
        // A NaN is not a JSON number, so the store ends up without the key: contains("nan") is
        // false after reload.
        d.setDouble("nan", std::nan(""));
    }
    const QString path = home.path() + "/.config/quillpane/defaults.json";
    ASSERT_TRUE(QFileInfo::exists(path));

    JsonFileUserDefaults d(path);
    const std::optional<Json> launch = d.value("launchAtLogin");
    ASSERT_TRUE(launch);
    EXPECT_TRUE(launch->is_boolean());
    EXPECT_TRUE(d.value("userId")->is_number_integer());
    EXPECT_EQ(d.integerValue("userId"), 42);
    EXPECT_TRUE(d.value("defaultRefreshInterval")->is_number_float());
    EXPECT_EQ(d.doubleValue("defaultRefreshInterval"), 60.0);
    EXPECT_EQ(d.doubleValue("fraction"), 2.5);
    EXPECT_EQ(d.stringValue("userEmail"), std::optional<std::string>(""));
    EXPECT_EQ(d.stringValue("weatherLocation"), std::optional<std::string>("Zürich"));
    // Data stored as JSON comes back as the same JSON value, with float fields still floats.
    EXPECT_EQ(d.value("cardConfigs"), std::optional<Json>(cardConfigs));
    EXPECT_TRUE((*d.value("cardConfigs"))[0]["refreshInterval"].is_number_float());
    EXPECT_FALSE(d.contains("gone"));
    // Both the removed key and the NaN key are absent after reload.
    EXPECT_FALSE(d.contains("nan"));

    // The file is a plain JSON object a person or a test can read and seed.
    const Json onDisk = json::parse(readAll(path).toStdString());
    EXPECT_TRUE(onDisk.is_object());
    EXPECT_EQ(onDisk["cardConfigs"], cardConfigs);
}

// The file is seeded with mode 0644 and an extra key, to show that a set keeps unknown keys but
// does not keep the looser mode.
TEST(JsonFileUserDefaults, EverySetReplacesTheFileAtomicallyWithOwnerOnlyMode)
{
    TempHome home;
    const QString path = JsonFileUserDefaults::suitePath("group.com.quillpane");
    writeFile(path, R"({"widgetCardData": [], "keep": 1})");
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    // Used afterwards to tell a rename-over replacement (new inode) from a write into the existing
    // file (same inode).
    const ino_t before = inodeOf(path);

    JsonFileUserDefaults d(path);
    EXPECT_EQ(d.integerValue("keep"), 1);
    d.setValue("widgetCardData", Json::array({ Json::object({ { "title", "CPU" } }) }));

    EXPECT_NE(inodeOf(path), before) << "the file was rewritten in place instead of replaced";
    EXPECT_EQ(modeOf(path), 0600u);
    // The directory listing includes hidden files, so a leftover dot-prefixed temporary file would
    // also fail this check.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList { "group.com.quillpane.json" })
        << "a temporary file was left behind";
    const Json onDisk = json::parse(readAll(path).toStdString());
    EXPECT_EQ(onDisk["keep"], 1);
    EXPECT_EQ(onDisk["widgetCardData"][0]["title"], "CPU");
}

// Held writes: nothing reaches the file until released, then every change at once; a release
// with nothing changed leaves the file alone.
TEST(JsonFileUserDefaults, HeldWritesReachTheFileTogetherAtTheRelease)
{
    TempHome home;
    const QString path = JsonFileUserDefaults::standardPath();
    writeFile(path, R"({"keep": 1})");
    const ino_t before = inodeOf(path);

    JsonFileUserDefaults d(path);
    // While writes are held, sets and removes change the in-memory values that readers see, but
    // the file on disk does not change.
    d.holdWrites();
    d.setInteger("a", 1);
    d.setString("b", "two");
    d.remove("keep");
    EXPECT_EQ(d.integerValue("a"), 1) << "read back while held";
    EXPECT_EQ(inodeOf(path), before) << "written while held";
    d.releaseWrites();
    const Json onDisk = json::parse(readAll(path).toStdString());
    // The whole held batch lands in one write: "keep" has been removed and both new keys are
    // present.
    EXPECT_EQ(onDisk, Json({ { "a", 1 }, { "b", "two" } }));
    EXPECT_EQ(modeOf(path), 0600u);

    const ino_t written = inodeOf(path);
    d.holdWrites();
    d.releaseWrites();
    // A hold and release with no change in between does not rewrite the file, so the inode stays
    // the same.
    EXPECT_EQ(inodeOf(path), written);
    d.setInteger("a", 3); // released: written at once again
    EXPECT_EQ(json::parse(readAll(path).toStdString())["a"], 3);
}

// A domain written in the background: a burst of sets ends with the last values on disk once
// flushed, and one that goes away writes what it still held.
TEST(JsonFileUserDefaults, BackgroundWritesKeepTheLastValues)
{
    TempHome home;
    const QString path = JsonFileUserDefaults::suitePath("group.com.quillpane");
    {
        // In background mode sets return before the file is written. flush waits for pending work,
        // and the destructor writes whatever is still pending.
        JsonFileUserDefaults d(path, JsonFileUserDefaults::Writes::inBackground);
        // A burst of 200 sets may be merged into fewer writes. Only the final value, 199, is
        // required on disk after flush.
        for (int i = 0; i < 200; ++i)
            d.setInteger("n", i);
        d.flush();
        EXPECT_EQ(json::parse(readAll(path).toStdString())["n"], 199);
        EXPECT_EQ(modeOf(path), 0600u);
        // This set is never flushed explicitly. It reaches disk only through the destructor when
        // the scope ends.
        d.setString("last", "word");
    }
    const Json onDisk = json::parse(readAll(path).toStdString());
    EXPECT_EQ(onDisk["last"], "word");
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList { "group.com.quillpane.json" });
}

// A value given as a builder is made on the writer thread at each write, never on the caller's,
// and a plain set of the same key takes its place again.
TEST(JsonFileUserDefaults, BuiltValuesAreMadeWhereTheFileIsWritten)
{
    TempHome home;
    const QString path = JsonFileUserDefaults::suitePath("group.com.quillpane");
    JsonFileUserDefaults d(path, JsonFileUserDefaults::Writes::inBackground);
    // Shared with the builder lambda, so the test can read which threads ran it and how many
    // times, even after the lambda has been copied into the store.
    auto builtOn = std::make_shared<std::vector<std::thread::id>>();
    d.setInteger("keep", 1);
    // The builder is stored instead of a value and is called on the writer thread each time the
    // file is written.
    d.setValueBuilder("widgetCardData", [builtOn] {
        builtOn->push_back(std::this_thread::get_id());
        return Json::array({ Json::object({ { "title", "CPU" } }) });
    });
    d.flush();
    ASSERT_EQ(builtOn->size(), 1u);
    // The builder ran once, and not on the test's thread.
    EXPECT_NE(builtOn->front(), std::this_thread::get_id());
    EXPECT_EQ(json::parse(readAll(path).toStdString()),
              Json({ { "keep", 1 }, { "widgetCardData", Json::array({ Json::object({ { "title", "CPU" } }) }) } }));

    // Changing an unrelated key causes a new write, and that write calls the builder again, so the
    // count goes from 1 to 2.
    d.setInteger("keep", 2); // every write makes it again
    d.flush();
    EXPECT_EQ(builtOn->size(), 2u);
    EXPECT_EQ(json::parse(readAll(path).toStdString())["widgetCardData"][0]["title"], "CPU");

    // A plain setValue of the same key replaces the builder. The next write stores the array and
    // leaves the count at 2.
    d.setValue("widgetCardData", Json::array());
    d.flush();
    EXPECT_EQ(builtOn->size(), 2u);
    EXPECT_EQ(json::parse(readAll(path).toStdString())["widgetCardData"], Json::array());
}

TEST(JsonFileUserDefaults, UnreadableFileIsCopiedAsideBeforeItIsOverwritten)
{
    // Four kinds of unreadable file: truncated JSON, an empty file, a top-level value that is not
    // an object, and 600 nested arrays that the store treats as too deep to load.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        { "not JSON", "{\"cardConfigs\": [ {\"id\": " },
        { "empty", "" },
        { "not an object", "[1, 2, 3]" },
        { "too deep", QByteArray(600, '[') + QByteArray(600, ']') },
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        // A fresh TempHome per case makes sure each case finds exactly one aside copy.
        TempHome home;
        const QString path = JsonFileUserDefaults::standardPath();
        writeFile(path, bytes);

        // Opening an unreadable file starts the store empty and copies the original bytes aside.
        // setAsidePath reports where the copy went.
        JsonFileUserDefaults d(path);
        EXPECT_FALSE(d.contains("cardConfigs"));
        const QStringList aside = asideFiles(AppPaths::configDir());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(AppPaths::configDir() + "/" + aside[0], d.setAsidePath());
        EXPECT_TRUE(aside[0].startsWith("defaults.json.unreadable-"));
        EXPECT_EQ(readAll(d.setAsidePath()), bytes);
        EXPECT_EQ(modeOf(d.setAsidePath()), 0600u);
        // Nothing is written over the original until the first change.
        EXPECT_EQ(readAll(path), bytes);

        // The first change overwrites the original file with only the new key. The aside copy is
        // unchanged and no second copy is made.
        d.setBool("showInDock", true);
        EXPECT_EQ(json::parse(readAll(path).toStdString()), Json::parse(R"({"showInDock": true})"));
        EXPECT_EQ(readAll(d.setAsidePath()), bytes);
        EXPECT_EQ(asideFiles(AppPaths::configDir()).size(), 1);
    }
}

// Typed reads never fail: an absent key gives false, 0, 0.0 or nullopt, and a mismatched kind is
// converted or refused as the checks below show.
TEST(UserDefaults, TypedReadingsOfAbsentAndMismatchedValues)
{
    FakeUserDefaults d(Json::parse(R"({"flag": true, "one": 1, "half": 0.5, "text": "true", "big": 1e300})"));
    EXPECT_FALSE(d.boolValue("absent"));
    EXPECT_EQ(d.integerValue("absent"), 0);
    EXPECT_EQ(d.doubleValue("absent"), 0.0);
    EXPECT_EQ(d.stringValue("absent"), std::nullopt);

    // Numbers read as bool by being non-zero, so 0.5 is true, while the string "true" reads as
    // false.
    EXPECT_TRUE(d.boolValue("one"));
    EXPECT_TRUE(d.boolValue("half"));
    EXPECT_FALSE(d.boolValue("text"));
    EXPECT_EQ(d.integerValue("flag"), 1);
    // A double reads as an integer by dropping the fraction, so 0.5 gives 0. A value too large for
    // the integer type, such as 1e300, gives 0 rather than a clamped value.
    EXPECT_EQ(d.integerValue("half"), 0);
    EXPECT_EQ(d.integerValue("big"), 0);
    EXPECT_EQ(d.doubleValue("one"), 1.0);
    // stringValue returns only real JSON strings and does not format numbers.
    EXPECT_EQ(d.stringValue("one"), std::nullopt);
    EXPECT_EQ(d.stringValue("text"), std::optional<std::string>("true"));
}
