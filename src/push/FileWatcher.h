#pragma once

// The drop-folder push transport: every "*.json" file in the folder is read when first seen
// and again whenever it changes, turned into a push and handed to the push handler. Files
// are never moved or deleted. Folder events (inotify) and a periodic poll trigger scans;
// scans run on the owning thread, one at a time.

#include "push/PushListener.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

class QFileSystemWatcher;

namespace quillpane {

struct PushData;

class FileWatcher : public QObject, public PushListener
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultPollInterval { 2000 };

    explicit FileWatcher(std::string directory, QObject *parent = nullptr);
    ~FileWatcher() override;

    // Creates the folder when missing, watches it and queues the first scan (it does not
    // scan here). Returns false with the reason when the folder cannot be created or opened.
    bool start(std::string *error) override;
    void stop() override;
    bool isRunning() const override { return m_isRunning; }

    const std::string &directory() const { return m_directory; }
    // Takes effect at the next start.
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }

    // Lists the folder and pushes every new or changed "*.json" file.
    void scan();

    // The push a file's bytes give, or nothing after printing why (the name is for the
    // messages, the base name is the card when the file names none).
    static std::optional<PushData> pushFromFile(const std::string &bytes, const std::string &name,
                                                const std::string &baseName);

    // Creates the folder and its missing parents; folders made here get mode 0700, folders
    // that exist are left as they are.
    static bool createDirectory(const std::string &path, std::string *error);

private:
    // When a file was last taken. Besides the modification time, the file's identity and
    // size tell apart two writes within one tick of the file-system clock.
    struct Stamp
    {
        timespec modified {};
        ino_t inode = 0;
        off_t size = 0;
    };

    void processFile(const std::string &name, const std::string &path);

    std::string m_directory;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::map<std::string, Stamp> m_lastModifiedTimes;
    QTimer m_pollTimer;
    std::chrono::milliseconds m_pollInterval = kDefaultPollInterval;
    bool m_isRunning = false;
    bool m_scanning = false;
    bool m_rescan = false;
};

} // namespace quillpane
