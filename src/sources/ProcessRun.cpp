#include "sources/ProcessRun.h"

#include "platform/RunLater.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace quillpane {

namespace {

QString qtText(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string stdText(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The process groups of the programs started and not yet known to be gone, for
// killAllGroups from any thread: also from one that must end the process at once and may
// neither wait for a lock nor find anything taken apart by exit. So: plain slots that hold a
// group's number or 0, never destroyed.
constexpr std::size_t kGroupSlots = 1024;
std::atomic<pid_t> g_groups[kGroupSlots];

void addGroup(pid_t group)
{
    for (std::atomic<pid_t> &slot : g_groups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
    // Every slot taken: the orderly stop still reaches this program; only a forced end misses it.
}

void removeGroup(pid_t group)
{
    for (std::atomic<pid_t> &slot : g_groups) {
        pid_t taken = group;
        if (slot.compare_exchange_strong(taken, 0))
            return;
    }
}

} // namespace

void ProcessRun::killAllGroups()
{
    for (const std::atomic<pid_t> &slot : g_groups) {
        if (const pid_t group = slot.load(); group > 0)
            ::kill(-group, SIGKILL);
    }
}

ProcessRun::ProcessRun(QObject *context, Completion done)
    : QObject(QCoreApplication::instance())
    , m_hasContext(context != nullptr)
    , m_context(context)
    , m_done(std::move(done))
{
    m_timeoutTimer.setSingleShot(true);
    m_killTimer.setSingleShot(true);
}

ProcessRun::~ProcessRun()
{
    // The process is destroyed after this object's other members and may still report its end
    // from its destructor: its handlers must not run into what is already gone.
    m_process.disconnect(this);
    // Leaving the application with a program still running: take its group down with us.
    if (m_process.state() != QProcess::NotRunning)
        killAndReap();
    deliver(Outcome {});
    if (m_pid > 0)
        removeGroup(m_pid);
}

void ProcessRun::killAndReap()
{
    if (m_pid > 0 && ::kill(-m_pid, 0) == 0)
        signalGroup(SIGKILL);
    else if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
    // A killed program ends at once; the wait only collects its status.
    m_process.waitForFinished(killGraceMilliseconds);
}

void ProcessRun::stopAll(std::chrono::milliseconds grace)
{
    QObject *application = QCoreApplication::instance();
    if (!application)
        return;
    QList<QPointer<ProcessRun>> running;
    for (ProcessRun *run : application->findChildren<ProcessRun *>(Qt::FindDirectChildrenOnly)) {
        if (run->m_process.state() == QProcess::NotRunning)
            continue;
        run->m_timeoutTimer.stop();
        run->m_killTimer.stop();
        if (run->m_pid > 0)
            run->signalGroup(SIGTERM);
        else
            run->m_process.terminate();
        running.append(run);
    }
    // Each program is waited for with what is left of the one grace period.
    QDeadlineTimer deadline(grace);
    for (const QPointer<ProcessRun> &run : running) {
        if (run && run->m_process.state() != QProcess::NotRunning)
            run->m_process.waitForFinished(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    // What ignored the request, and whatever a finished program left in its group, is killed.
    for (const QPointer<ProcessRun> &run : running) {
        if (!run)
            continue;
        run->killAndReap();
        run->finishLater();
    }
}

void ProcessRun::start(Request request, QObject *context, Completion done)
{
    auto *run = new ProcessRun(context, std::move(done));
    run->launch(request);
}

void ProcessRun::deliverLater(Outcome outcome, QObject *context, Completion done)
{
    auto *run = new ProcessRun(context, std::move(done));
    run->deliver(std::move(outcome));
    run->finishLater();
}

void ProcessRun::launch(const Request &request)
{
    m_maxOutputBytes = request.maxOutputBytes;
    QStringList arguments;
    arguments.reserve(static_cast<qsizetype>(request.arguments.size()));
    for (const auto &argument : request.arguments)
        arguments << qtText(argument);
    m_process.setProgram(qtText(request.program));
    m_process.setArguments(arguments);
    if (!request.workingDirectory.empty())
        m_process.setWorkingDirectory(qtText(request.workingDirectory));
    if (!request.environment.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : request.environment)
            environment.insert(qtText(name), qtText(value));
        m_process.setProcessEnvironment(environment);
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // An open pipe on standard input would hang a program that reads it.
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so stopping it reaches every child it started.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });

    connect(&m_process, &QProcess::started, this, [this] {
        m_pid = static_cast<pid_t>(m_process.processId());
        // Also from the parent, so the group exists whichever side runs first.
        ::setpgid(m_pid, m_pid);
        addGroup(m_pid);
    });
    // Both pipes are emptied as data arrives, so a program writing more than a pipe holds to
    // either of them never stalls.
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
            [this] { capture(m_output, m_process.readAllStandardOutput()); });
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { capture(m_error, m_process.readAllStandardError()); });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_timeoutTimer.stop();
        Outcome outcome;
        outcome.ending = Outcome::Ending::failedToStart;
        outcome.startError = m_process.errorString().toStdString();
        deliver(std::move(outcome));
        finishLater();
    });
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        m_timeoutTimer.stop();
        capture(m_output, m_process.readAllStandardOutput());
        capture(m_error, m_process.readAllStandardError());
        Outcome outcome;
        if (status == QProcess::CrashExit) {
            // Qt reports the signal's number in place of an exit status.
            outcome.ending = Outcome::Ending::signalled;
            outcome.signal = exitCode;
        } else {
            outcome.ending = Outcome::Ending::exited;
            outcome.exitCode = exitCode;
        }
        outcome.output = stdText(m_output);
        outcome.error = stdText(m_error);
        deliver(std::move(outcome));
        finishLater();
    });
    connect(&m_timeoutTimer, &QTimer::timeout, this, [this] {
        Outcome outcome;
        outcome.ending = Outcome::Ending::timedOut;
        deliver(std::move(outcome));
        terminate();
    });
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        // Only if some member of the group is still there.
        if (m_pid > 0 && ::kill(-m_pid, 0) == 0)
            signalGroup(SIGKILL);
        finishLater();
    });

    if (request.timeoutMilliseconds)
        m_timeoutTimer.start(std::max(0, *request.timeoutMilliseconds));
    m_process.start();
}

void ProcessRun::deliver(Outcome outcome)
{
    if (m_delivered)
        return;
    m_delivered = true;
    QObject *target = m_hasContext ? m_context.data() : QCoreApplication::instance();
    if (!target || !m_done)
        return;
    runLater(target, [done = std::move(m_done), outcome = std::move(outcome)]() mutable {
        done(std::move(outcome));
    });
}

void ProcessRun::capture(QByteArray &buffer, const QByteArray &chunk)
{
    if (m_overflowed || chunk.isEmpty())
        return;
    buffer.append(chunk);
    if (static_cast<std::size_t>(m_output.size() + m_error.size()) <= m_maxOutputBytes)
        return;
    m_overflowed = true;
    m_output.clear();
    m_error.clear();
    m_timeoutTimer.stop();
    Outcome outcome;
    outcome.ending = Outcome::Ending::outputLimitExceeded;
    deliver(std::move(outcome));
    signalGroup(SIGKILL);
}

void ProcessRun::terminate()
{
    signalGroup(SIGTERM);
    m_killTimer.start(killGraceMilliseconds);
}

void ProcessRun::signalGroup(int signal)
{
    if (m_pid <= 0)
        return;
    if (::kill(-m_pid, signal) != 0 && m_process.state() != QProcess::NotRunning)
        ::kill(m_pid, signal); // group not formed yet: at least reach the program itself
}

// Gone once the process has ended and no SIGKILL is pending for its group.
void ProcessRun::finishLater()
{
    if (m_process.state() == QProcess::NotRunning && !m_killTimer.isActive())
        deleteLater();
}

} // namespace quillpane
