/*
 * Keeps a published list of plug-in files from one folder. The constructor picks the folder and
 * creates it, scanPlugins reads its entries, filters and sorts them, and startMonitoring adds a
 * QFileSystemWatcher so each directory change reruns the scan. Every path out of scanPlugins ends
 * in setPlugins, which replaces the list and emits pluginsChanged, so listeners get an empty list
 * on failure rather than a stale one. The watcher is the only other state: startMonitoring calls
 * stopMonitoring first, so at most one watch exists at a time.
 */
#include "app/PluginManager.h"
#include "model/ConsoleLog.h"

#include "platform/AppPaths.h"

#include <QCollator>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace quillpane {

namespace {
void pluginLog(const std::string &line)
{
    printLine("[PluginManager] " + line);
}
void pluginRoutineLog(const std::string &line)
{
    printRoutineLine("[PluginManager] " + line);
}
} // namespace

bool PluginManager::isScriptExtension(const std::string &ext)
{
    // The extension is compared exactly, so callers pass it lower-cased and without the dot: "py"
    // matches, but "PY" and ".py" do not.
    static constexpr std::array<std::string_view, 8> known { "sh", "bash", "py", "python",
                                                             "rb", "pl",   "js", "swift" };
    return std::find(known.begin(), known.end(), ext) != known.end();
}

PluginManager::PluginManager(QString directory, QObject *parent)
    : QObject(parent)
    , m_directory(directory.isEmpty() ? AppPaths::applicationSupport() + QStringLiteral("/Plugins")
                                      : std::move(directory))
{
    ensurePluginDirectory();
}

PluginManager::~PluginManager() = default;

void PluginManager::ensurePluginDirectory()
{
    const std::filesystem::path dir = m_directory.toStdString();
    std::error_code ec;
    // symlink_status makes a dangling symlink or a plain file at the path count as present, so
    // nothing is created over it.
    if (std::filesystem::exists(std::filesystem::symlink_status(dir, ec)))
        return;
    // create_directories can return false with no error code set, and that case is logged as "not
    // created".
    if (std::filesystem::create_directories(dir, ec) && !ec)
        pluginRoutineLog("Created plugin directory: " + m_directory.toStdString());
    else
        pluginLog("Failed to create plugin directory: " + (ec ? ec.message() : std::string("not created")));
}

void PluginManager::scanPlugins()
{
    const std::string dirPath = m_directory.toStdString();
    std::error_code ec;
    if (!std::filesystem::exists(dirPath, ec)) {
        setPlugins({});
        return;
    }
    std::vector<std::string> names;
    std::filesystem::directory_iterator it(dirPath, ec);
    // Names are collected first and the loop stops at the first error, so a partial listing is
    // thrown away and never published.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        pluginLog("Failed to scan plugins: " + ec.message());
        setPlugins({});
        return;
    }

    std::vector<DiscoveredPlugin> found;
    for (const auto &name : names) {
        // Hidden entries are skipped, and a name such as ".sh" is hidden too.
        if (name.starts_with('.'))
            continue;
        const std::string full = dirPath + "/" + name;
        const QFileInfo info(QString::fromStdString(full));
        if (!info.exists() || info.isDir())
            continue;
        const auto dot = name.rfind('.');
        // A name without a dot gets an empty extension, so only its executable bit can admit it.
        // For example, "run" needs the bit, while "Run.PY" passes as "py".
        const std::string ext =
            dot == std::string::npos ? std::string() : info.suffix().toLower().toStdString();
        if (info.isExecutable() || isScriptExtension(ext))
            found.push_back(parsePluginFileName(full));
    }

    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps the directory's order between names the case-insensitive collator ranks
    // equal, such as "Foo" and "foo".
    std::stable_sort(
        found.begin(), found.end(), [&collator](const DiscoveredPlugin &a, const DiscoveredPlugin &b) {
            return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
        });
    // The count is taken before the move, because the move leaves found empty or unspecified.
    const auto count = found.size();
    setPlugins(std::move(found));
    pluginRoutineLog("Found " + std::to_string(count) + " plugins");
}

void PluginManager::startMonitoring()
{
    stopMonitoring();
    if (!QFileInfo(m_directory).isDir()) {
        pluginLog("Failed to open directory for monitoring");
        return;
    }
    auto *watcher = new QFileSystemWatcher(this);
    // On failure the watcher is deleted and m_watcher stays null, so isMonitoring() reports false.
    if (!watcher->addPath(m_directory)) {
        delete watcher;
        pluginLog("Failed to open directory for monitoring");
        return;
    }
    // Entries added, removed or renamed, and the folder itself deleted or moved.
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scanPlugins(); });
    m_watcher = watcher;
    // The first scan runs only after the watch is connected, so a change that lands in between
    // still triggers a rescan.
    scanPlugins();
    pluginRoutineLog("Started monitoring: " + m_directory.toStdString());
}

void PluginManager::stopMonitoring()
{
    // Deleting the watcher also ends its connection to scanPlugins. Deleting null does nothing,
    // which makes a repeated stop harmless.
    delete m_watcher;
    m_watcher = nullptr;
}

void PluginManager::setPlugins(std::vector<DiscoveredPlugin> plugins)
{
    m_plugins = std::move(plugins);
    emit pluginsChanged();
}

} // namespace quillpane
