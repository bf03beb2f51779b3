#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>

class QSocketNotifier;

namespace quillpane {

// Turns SIGTERM/SIGINT/SIGHUP into a Qt signal on the main thread (self-pipe), so the
// program can quit in order instead of dying mid-write.
//
// The orderly way runs on the main thread, which may be busy when the signal comes. With a
// stop deadline, a thread of its own watches the clock from the first signal: when the
// program has not ended by the deadline, it runs the last words (things any thread may do
// without a lock, such as killing child processes), says so in one line on standard error and
// ends the process at once, with status 128 + the signal's number. That way takes no lock, so
// a thread stuck holding one (writing to a standard output nobody reads) cannot keep the
// process alive.
class UnixSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    // Puts back the handlers that were there before; a watch on the deadline ends unfired.
    ~UnixSignalWatcher() override;

    // How the watch ends the process; _exit unless a test says otherwise.
    using Exit = std::function<void(int status)>;
    void setStopDeadline(std::chrono::milliseconds deadline, std::function<void()> lastWords, Exit exit = {});

signals:
    void signalReceived(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPipe();
    void watchDeadline(std::chrono::milliseconds deadline, const std::function<void()> &lastWords,
                       const Exit &exit);

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::pair<int, struct sigaction>> m_previous;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_ending = false;
    std::thread m_watch;
};

} // namespace quillpane
