#include "platform/linux/UnixSignalWatcher.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillpane {

namespace {
int g_pipe[2] = { -1, -1 };
// Posted by the handler (sem_post may be called there); the deadline's watch waits on it.
sem_t g_signalled;
std::once_flag g_semaphoreMade;
std::atomic<int> g_lastSignal { 0 };

// The forced end's one line, on standard error. It takes no lock (stdio's would wait for a
// thread stuck writing to standard output) and allocates nothing; and when standard error
// cannot take the line at once (a full pipe nobody reads), it is left unsaid rather than
// keeping the process alive. Signal 0 is a stop begun by quitting.
void sayEndingNow(StopDeadline::Verdict verdict, const StopDeadline::Limits &limits, int signalNumber)
{
    char line[160];
    char *at = line;
    char *const end = line + sizeof line;
    const auto put = [&](const char *text) {
        const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(end - at));
        std::memcpy(at, text, length);
        at += length;
    };
    const auto putNumber = [&](long long number) { at = std::to_chars(at, end, number).ptr; };
    if (verdict == StopDeadline::Verdict::tooLong) {
        put("Quillpane: not stopped in order within ");
        putNumber(limits.ceiling.count());
        put(signalNumber != 0 ? " ms of signal " : " ms of quitting");
    } else {
        put("Quillpane: not stopped in order: no progress for ");
        putNumber(limits.stall.count());
        put(signalNumber != 0 ? " ms after signal " : " ms after quitting");
    }
    if (signalNumber != 0)
        putNumber(signalNumber);
    put("; ending now\n");
    pollfd error { STDERR_FILENO, POLLOUT, 0 };
    if (::poll(&error, 1, 0) == 1 && (error.revents & POLLOUT)) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line, static_cast<std::size_t>(at - line));
    }
}
} // namespace

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    std::call_once(g_semaphoreMade, [] { ::sem_init(&g_signalled, 0, 0); });
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UnixSignalWatcher::readPipe);
    for (int number : signalNumbers) {
        struct sigaction action
        {
        };
        action.sa_handler = &UnixSignalWatcher::handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        struct sigaction previous
        {
        };
        if (::sigaction(number, &action, &previous) == 0)
            m_previous.emplace_back(number, previous);
    }
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    for (const auto &[number, previous] : m_previous)
        ::sigaction(number, &previous, nullptr);
    if (m_watch.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_ended.notify_all();
        ::sem_post(&g_signalled); // wakes a watch still waiting for a signal
        m_watch.join();
    }
}

void UnixSignalWatcher::setStopDeadline(StopDeadline::Limits limits, std::function<void()> lastWords,
                                        Exit exit, Progress progress)
{
    if (m_watch.joinable())
        return;
    // Straight to the kernel: a sanitizer's _exit first flushes standard output, which waits for
    // ever on the lock of a thread stuck writing to it.
    if (!exit)
        exit = [](int status) { ::syscall(SYS_exit_group, status); };
    if (!progress)
        progress = &StopProgress::reading;
    m_watch =
        std::thread([this, limits, lastWords = std::move(lastWords), exit = std::move(exit),
                     progress = std::move(progress)] { watchDeadline(limits, lastWords, exit, progress); });
}

void UnixSignalWatcher::setOnStop(std::function<void()> onStop)
{
    const std::lock_guard lock(m_mutex);
    m_onStop = std::move(onStop);
    if (m_onStopRun && m_onStop)
        m_onStop();
}

void UnixSignalWatcher::beginStop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopBegun)
            return;
        m_stopBegun = true;
    }
    ::sem_post(&g_signalled);
}

void UnixSignalWatcher::watchDeadline(StopDeadline::Limits limits, const std::function<void()> &lastWords,
                                      const Exit &exit, const Progress &progress)
{
    using Clock = StopDeadline::Clock;
    int signalNumber = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        lock.unlock();
        while (::sem_wait(&g_signalled) != 0 && errno == EINTR) {
        }
        lock.lock();
        if (m_ending)
            return;
        signalNumber = g_lastSignal.exchange(0);
        if (signalNumber != 0 || m_stopBegun)
            break;
    }
    // Told here rather than by the main thread, which may get no time for a while.
    m_onStopRun = true;
    if (m_onStop)
        m_onStop();

    StopDeadline deadline(limits, Clock::now(), progress());
    StopDeadline::Verdict verdict = StopDeadline::Verdict::going;
    while (verdict == StopDeadline::Verdict::going) {
        if (m_ended.wait_until(lock, deadline.nextLook(Clock::now()), [this] { return m_ending; }))
            return;
        verdict = deadline.look(Clock::now(), progress());
    }
    lock.unlock();
    if (lastWords)
        lastWords();
    sayEndingNow(verdict, limits, signalNumber);
    exit(signalNumber != 0 ? 128 + signalNumber : 1);
}

void UnixSignalWatcher::handle(int signalNumber)
{
    // Only async-signal-safe work here: one byte into the pipe, the number, and the semaphore.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] auto written = ::write(g_pipe[1], &byte, 1);
    g_lastSignal.store(signalNumber);
    ::sem_post(&g_signalled);
    errno = savedErrno;
}

void UnixSignalWatcher::readPipe()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit signalReceived(byte);
}

} // namespace quillpane
