#pragma once

// QObject first: moc cannot parse <chrono> on its own.
#include <QObject>

#include "platform/StopDeadline.h"
#include "platform/StopProgress.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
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
// The orderly way runs on the main thread (the one that made the watcher), which may be busy or
// starved when the signal comes. With a stop deadline, a thread of its own watches the stop from
// the first signal, or from beginStop() for a stop that began otherwise (the user quit). It
// first tells what must hear of the stop at once (setOnStop). Then, while the stop makes
// progress (StopDeadline), it lets it finish however slow it is; once it hangs, it runs the last
// words (things any thread may do without a lock, such as killing child processes), says so in
// one line on standard error and ends the process at once, with status 128 + the signal's
// number (1 after a quit). That way takes no lock, so a thread stuck holding one (writing to a
// standard output nobody reads) cannot keep the process alive.
class UnixSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    // Puts back the handlers that were there before; a watch on the deadline ends unfired.
    ~UnixSignalWatcher() override;

    // How the watch ends the process; _exit unless a test says otherwise.
    using Exit = std::function<void(int status)>;
    // What the watch takes as the stop's progress; by default the processor time of the main
    // thread and of the file writers (StopProgress).
    using Progress = std::function<std::uint64_t()>;
    void setStopDeadline(StopDeadline::Limits limits, std::function<void()> lastWords, Exit exit = {},
                         Progress progress = {});
    // Run on the watch's thread as soon as a stop begins, before the main thread may get to it;
    // at once (on the caller's thread) when one has begun already. Empty: nothing. Any thread.
    void setOnStop(std::function<void()> onStop);
    // A stop begun without a signal: the deadline watches it all the same. Any thread.
    void beginStop();

signals:
    void signalReceived(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPipe();
    void watchDeadline(StopDeadline::Limits limits, const std::function<void()> &lastWords, const Exit &exit,
                       const Progress &progress);

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::pair<int, struct sigaction>> m_previous;
    StopProgress::CountedThread m_mainThread;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_ending = false;
    bool m_stopBegun = false; // by beginStop()
    bool m_onStopRun = false;
    std::function<void()> m_onStop;
    std::thread m_watch;
};

} // namespace quillpane
