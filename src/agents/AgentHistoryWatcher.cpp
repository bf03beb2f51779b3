#include "agents/AgentHistoryWatcher.h"

#include "agents/AgentWatchError.h"
#include "platform/HandOff.h"
#include "platform/RunLater.h"
#include "sources/FileBookmark.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillpane {

// The watcher's serial queue: its operations run one at a time on the thread pool, in the
// order asked, against the log only they touch; results go back through the receiver.
struct AgentHistoryWatcher::Worker : std::enable_shared_from_this<Worker>
{
    enum class Kind { reload, readNew };
    struct Task
    {
        Kind kind;
        std::string path;
    };

    explicit Worker(AgentHistoryLog log)
        : log(std::move(log))
    {
    }

    void enqueue(Kind kind, std::string path)
    {
        std::lock_guard lock(mutex);
        if (!open)
            return;
        if (kind == Kind::readNew) {
            // One waiting read takes every write reported until it starts.
            if (readQueued)
                return;
            readQueued = true;
        }
        tasks.push_back({ kind, std::move(path) });
        if (running)
            return;
        running = true;
        QThreadPool::globalInstance()->start(handoff::handed([self = shared_from_this()] { self->drain(); }));
    }

    void drain()
    {
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex);
                if (tasks.empty() || !open) {
                    running = false;
                    idle.notify_all();
                    return;
                }
                task = std::move(tasks.front());
                tasks.pop_front();
                if (task.kind == Kind::readNew)
                    readQueued = false;
            }
            std::optional<AgentHistoryLog::Update> update =
                task.kind == Kind::reload ? log.reload(task.path, &cancelled) : log.readNew(task.path, &cancelled);
            if (!update)
                continue;
            std::lock_guard lock(mutex);
            if (!open || !receiver)
                continue;
            runLater(receiver, [self = shared_from_this(), update = std::move(*update)] {
                // `owner` is valid while open: stop() closes before the watcher goes.
                if (self->isOpen())
                    self->owner->deliver(update);
            });
        }
    }

    bool isOpen()
    {
        std::lock_guard lock(mutex);
        return open;
    }

    // Returns once no task runs: the log reads the owner's clock and parser, which may go as
    // soon as the owner has stopped. A read under way is cancelled at its next line.
    void close()
    {
        cancelled = true;
        std::unique_lock lock(mutex);
        open = false;
        receiver = nullptr;
        tasks.clear();
        idle.wait(lock, [this] { return !running; });
    }

    // Touched by the running task only.
    AgentHistoryLog log;
    std::atomic<bool> cancelled { false };

    std::mutex mutex;
    std::condition_variable idle; // signalled when the task ends
    std::deque<Task> tasks;
    bool running = false;
    bool readQueued = false;
    bool open = true;
    QObject *receiver = nullptr;
    AgentHistoryWatcher *owner = nullptr;
};

AgentHistoryWatcher::AgentHistoryWatcher(std::string trackerId, std::string historyPath,
                                         std::optional<std::vector<std::uint8_t>> bookmarkData, Parser parser,
                                         Environment environment)
    : m_trackerId(std::move(trackerId))
    , m_historyPath(std::move(historyPath))
    , m_bookmarkData(std::move(bookmarkData))
    , m_environment(std::move(environment))
    , m_worker(std::make_shared<Worker>(AgentHistoryLog(std::move(parser), m_environment.clock, m_environment.zoneId)))
    , m_receiver(new QObject)
{
    m_worker->receiver = m_receiver;
    m_worker->owner = this;
}

AgentHistoryWatcher::~AgentHistoryWatcher()
{
    stop();
}

std::string AgentHistoryWatcher::currentHistoryPath() const
{
    if (!m_resolvedPath)
        return m_historyPath;
    std::string folder = *m_resolvedPath;
    if (!folder.ends_with('/'))
        folder += '/';
    return folder + "history.jsonl";
}

void AgentHistoryWatcher::start()
{
    if (m_watching || m_stopped)
        return;
    if (m_bookmarkData) {
        const ResolvedBookmark resolved = FileBookmark::resolve(*m_bookmarkData); // a stale one is used as it is
        struct stat folder
        {
        };
        if (::stat(resolved.path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
            ::access(resolved.path.c_str(), R_OK | X_OK) != 0)
            throw AgentWatchError::accessDenied();
        m_resolvedPath = resolved.path;
    }
    const std::string path = currentHistoryPath();
    struct stat file
    {
    };
    if (::stat(path.c_str(), &file) != 0) {
        stop();
        throw AgentWatchError::notFound(path);
    }

    // Armed before the first read, so a line written meanwhile is read after it.
    m_inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotifyFd < 0 || ::inotify_add_watch(m_inotifyFd, path.c_str(), IN_MODIFY) < 0) {
        stop();
        throw AgentWatchError::cannotMonitor();
    }
    m_worker->log.follow(static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino));
    m_notifier = std::make_unique<QSocketNotifier>(m_inotifyFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readEvents(); });
    m_watching = true;
    m_worker->enqueue(Worker::Kind::reload, path);
}

void AgentHistoryWatcher::stop()
{
    m_stopped = true;
    m_watching = false;
    m_worker->close();
    m_notifier.reset();
    if (m_inotifyFd >= 0) {
        ::close(m_inotifyFd);
        m_inotifyFd = -1;
    }
    if (m_receiver) {
        m_receiver->deleteLater();
        m_receiver = nullptr;
    }
    if (m_resolvedPath) {
        FileBookmark::stopAccessing(*m_resolvedPath);
        m_resolvedPath.reset();
    }
}

void AgentHistoryWatcher::reloadHistory(const std::string &path)
{
    m_worker->enqueue(Worker::Kind::reload, path);
}

void AgentHistoryWatcher::readNewEntries(const std::string &path)
{
    m_worker->enqueue(Worker::Kind::readNew, path);
}

void AgentHistoryWatcher::readEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool modified = false;
    bool gone = false;
    for (;;) {
        const ssize_t got = ::read(m_inotifyFd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A lost event may have been a write: read to be sure.
            modified = modified || (event->mask & (IN_MODIFY | IN_Q_OVERFLOW));
            gone = gone || (event->mask & IN_IGNORED);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (modified)
        readNewEntries(currentHistoryPath());
    // The file was deleted: its watch is gone, only full reloads read the path now.
    if (gone && m_notifier)
        m_notifier->setEnabled(false);
}

void AgentHistoryWatcher::deliver(const AgentHistoryLog::Update &update)
{
    m_lastFileOffset = update.offset;
    m_messageCount = update.messageCount;
    if (m_environment.requestCheckpoint) {
        for (const AgentHistoryLog::Checkpoint &checkpoint : update.checkpoints)
            m_environment.requestCheckpoint(checkpoint.projectName, checkpoint.projectPath);
    }
    if (onMetricsUpdated)
        onMetricsUpdated(update.metrics);
}

} // namespace quillpane
