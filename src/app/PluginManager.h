#pragma once

// Keeps the list of script files in the plug-in folder up to date. Nothing here runs any of
// them: the list is only published.

#include "app/DiscoveredPlugin.h"

#include <QObject>
#include <QString>

#include <vector>

class QFileSystemWatcher;

namespace quillpane {

class PluginManager : public QObject
{
    Q_OBJECT

public:
    // Shell extensions and interpreters whose files count even without the executable bit.
    static bool isScriptExtension(const std::string &lowerCaseExtension);

    // directory empty: <Application Support>/Plugins. The folder is created when missing.
    explicit PluginManager(QString directory = {}, QObject *parent = nullptr);
    ~PluginManager() override;

    const std::vector<DiscoveredPlugin> &plugins() const { return m_plugins; }
    const QString &pluginDirectoryPath() const { return m_directory; }

    void ensurePluginDirectory();
    // Rebuilds plugins() from the folder, sorted by name (case-insensitive, user's locale).
    void scanPlugins();
    // Watches the folder (replacing an earlier watch) and scans once.
    void startMonitoring();
    // The quit step: ends the watch.
    void stopMonitoring();
    bool isMonitoring() const { return m_watcher != nullptr; }

signals:
    // After every scan, also when the list came out the same.
    void pluginsChanged();

private:
    void setPlugins(std::vector<DiscoveredPlugin> plugins);

    std::vector<DiscoveredPlugin> m_plugins;
    QString m_directory;
    QFileSystemWatcher *m_watcher = nullptr;
};

} // namespace quillpane
