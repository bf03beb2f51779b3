#pragma once

// The drop-folder push transport: every "*.json" file in the folder is read when first seen
// and again whenever it changes, turned into a push and handed to the push handler. Files
// are never moved or deleted. Folder events (inotify) and a periodic poll trigger scans; a
// scan lists the folder and reads its files on a worker thread, one scan at a time, and the
// pushes are handed on from the owning thread. Files over kMaxFileSize are skipped with a
// line naming them and left where they are.

#include "model/records/PushData.h"
#include "push/PushListener.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>

class QFileSystemWatcher;

namespace quillpane {

class WorkerChannel;

class FileWatcher : public QObject, public PushListener
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultPollInterval { 2000 };
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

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

    // Lists the folder and pushes every new or changed "*.json" file (the work is done on a
    // worker; the pushes follow from the event loop).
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

    struct ScanOutcome
    {
        std::map<std::string, Stamp> stamps; // of the files present
        std::vector<std::pair<std::string, PushData>> pushes; // base name, push
    };
    // Worker side: no member is touched.
    static ScanOutcome scanFolder(const std::string &directory, const std::map<std::string, Stamp> &known);
    // `taken` becomes the stamp of what was read, when it was read.
    static std::optional<PushData> readFile(const std::string &name, const std::string &path, Stamp &taken);
    void applyScan(ScanOutcome outcome);

    std::string m_directory;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<WorkerChannel> m_worker;
    std::map<std::string, Stamp> m_lastModifiedTimes;
    QTimer m_pollTimer;
    std::chrono::milliseconds m_pollInterval = kDefaultPollInterval;
    bool m_isRunning = false;
    bool m_scanning = false;
    bool m_rescan = false;
};

} // namespace quillpane
