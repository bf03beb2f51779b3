#pragma once

// Runs one program as a child process, straight from a path and an argument list (no shell, so
// every argument reaches the program as it stands). Standard input is the null device, standard
// output and standard error are drained into two buffers while it runs, and it leads its own
// process group so that stopping it reaches everything it started. It all happens on the Qt main
// thread without blocking it: the outcome arrives later through a callback.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quillpane {

class ProcessRun final : public QObject
{
    Q_OBJECT
public:
    // Time between SIGTERM and SIGKILL for a program that outlived its time-out.
    static constexpr int killGraceMilliseconds = 2000;
    // A runaway program must not exhaust memory: past this much captured output it is killed.
    static constexpr std::size_t defaultMaxOutputBytes = 16 * 1024 * 1024;

    struct Request
    {
        std::string program; // a path, used as given (no search along PATH)
        std::vector<std::string> arguments;
        std::string workingDirectory; // empty: the application's own
        // Added to the application's environment; a name given here replaces an inherited one.
        std::vector<std::pair<std::string, std::string>> environment;
        // Absent: no time-out, the program runs for as long as it takes.
        std::optional<int> timeoutMilliseconds;
        // Standard output and standard error together.
        std::size_t maxOutputBytes = defaultMaxOutputBytes;
    };

    struct Outcome
    {
        enum class Ending {
            exited, // exitCode holds its status
            signalled, // killed by signal (the number in signal)
            failedToStart, // startError holds the platform's message
            timedOut, // delivered at the time-out; the group is then stopped
            outputLimitExceeded, // delivered when the limit is passed; the group is killed
            abandoned, // the application went away before the program ended
        };
        Ending ending = Ending::abandoned;
        int exitCode = 0;
        int signal = 0;
        // The whole of each stream, for exited and signalled; empty otherwise.
        std::string output;
        std::string error;
        std::string startError;

        bool succeeded() const { return ending == Ending::exited && exitCode == 0; }
    };

    using Completion = std::function<void(Outcome)>;

    // Starts the program. done is called exactly once, on the main thread, on a later turn of
    // the event loop (never from inside start); it is dropped when context is given and has been
    // destroyed by then. Call from the main thread.
    static void start(Request request, QObject *context, Completion done);

    // Delivers outcome the same way as start would, without running anything (a caller's own
    // checks that failed before a program was worth starting).
    static void deliverLater(Outcome outcome, QObject *context, Completion done);

    // At quit: asks every program still running to stop (SIGTERM to its group), waits up to
    // `grace` for them all, then kills what is left of their groups and waits for the end.
    // Their outcomes are delivered as usual: how each ended, by the request or the kill.
    // Main thread; returns within about `grace` plus the moment a killed program takes to go.
    static void stopAll(std::chrono::milliseconds grace = std::chrono::milliseconds(stopGraceMilliseconds));
    static constexpr int stopGraceMilliseconds = 500;
    // SIGKILL to the group of every program started here that may still run. Any thread, and
    // takes no lock: for a process that must end now and cannot wait for the main thread.
    static void killAllGroups();

    ~ProcessRun() override;

private:
    ProcessRun(QObject *context, Completion done);

    void launch(const Request &request);
    void deliver(Outcome outcome);
    void capture(QByteArray &buffer, const QByteArray &chunk);
    void terminate();
    void signalGroup(int signal);
    // SIGKILL to the group, if any of it is left, and waits for the program's end, so that no
    // process is destroyed while it runs.
    void killAndReap();
    void finishLater();

    bool m_hasContext;
    QPointer<QObject> m_context;
    Completion m_done;
    QProcess m_process;
    QTimer m_timeoutTimer;
    QTimer m_killTimer;
    QByteArray m_output;
    QByteArray m_error;
    std::size_t m_maxOutputBytes = defaultMaxOutputBytes;
    pid_t m_pid = 0;
    bool m_delivered = false;
    bool m_overflowed = false;
};

} // namespace quillpane
