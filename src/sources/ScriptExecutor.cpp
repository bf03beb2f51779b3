#include "sources/ScriptExecutor.h"

#include "model/Text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quillpane {

namespace {

std::function<std::string()> &weatherLocationSource()
{
    static std::function<std::string()> source;
    return source;
}

// Reads at most 256 bytes. A FIFO or device must not block the main thread, so only regular
// files are read.
std::optional<std::string> readHead(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> result;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes(256, '\0');
        std::size_t got = 0;
        bool failed = false;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (!failed) {
            bytes.resize(got);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> interpreterForExtension(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // A leading dot marks a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    const std::string extension = text::toLower(name.substr(dot + 1));
    if (extension == "py" || extension == "python")
        return "/usr/bin/python3";
    if (extension == "rb")
        return "/usr/bin/ruby";
    if (extension == "pl")
        return "/usr/bin/perl";
    if (extension == "js")
        return "/usr/bin/node";
    return std::nullopt;
}

// One running script: owns the process and its timers, delivers one result, and removes
// itself once the process (and, after a time-out, its process group) is gone.
class ScriptRun : public QObject
{
public:
    ScriptRun(QObject *context, ScriptExecutor::Completion done)
        : QObject(QCoreApplication::instance())
        , m_hasContext(context != nullptr)
        , m_context(context)
        , m_done(std::move(done))
    {
        m_timeoutTimer.setSingleShot(true);
        m_killTimer.setSingleShot(true);
    }

    ~ScriptRun() override
    {
        // Leaving the application with a script still running: take its group down with us.
        if (m_pid > 0 && m_process.state() != QProcess::NotRunning)
            signalGroup(SIGKILL);
        deliver(ScriptResult::error("Unknown error"));
    }

    void start(const QString &program, const QStringList &arguments, const QString &workingDirectory,
               const QProcessEnvironment &environment, int timeoutMs)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setWorkingDirectory(workingDirectory);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // An open pipe on standard input would hang a script that reads it.
        m_process.setStandardInputFile(QProcess::nullDevice());
        // Its own process group, so a time-out reaches every child it started.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });

        connect(&m_process, &QProcess::started, this, [this] {
            m_pid = static_cast<pid_t>(m_process.processId());
            // Also from the parent, so the group exists whichever side runs first.
            ::setpgid(m_pid, m_pid);
        });
        connect(&m_process, &QProcess::readyReadStandardOutput, this,
                [this] { capture(m_output, m_process.readAllStandardOutput()); });
        connect(&m_process, &QProcess::readyReadStandardError, this,
                [this] { capture(m_error, m_process.readAllStandardError()); });
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            m_timeoutTimer.stop();
            deliver(ScriptResult::error("Failed to run script: " + m_process.errorString().toStdString()));
            finishLater();
        });
        connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
            m_timeoutTimer.stop();
            capture(m_output, m_process.readAllStandardOutput());
            capture(m_error, m_process.readAllStandardError());
            if (status == QProcess::CrashExit) {
                // Killed by a signal: there is no exit status, and Qt reports the signal number.
                deliver(ScriptResult::error("Terminated by signal " + std::to_string(exitCode)));
            } else if (exitCode == 0) {
                deliver(ScriptResult::success(m_output.toStdString()));
            } else {
                std::string errorText = m_error.toStdString();
                if (!text::isValidUtf8(errorText))
                    errorText = "Unknown error";
                deliver(ScriptResult::error("Exit code " + std::to_string(exitCode) + ": " + errorText));
            }
            finishLater();
        });
        connect(&m_timeoutTimer, &QTimer::timeout, this, [this] {
            deliver(ScriptResult::timeout());
            terminate();
        });
        connect(&m_killTimer, &QTimer::timeout, this, [this] {
            // Only if some member of the group is still there.
            if (m_pid > 0 && ::kill(-m_pid, 0) == 0)
                signalGroup(SIGKILL);
            finishLater();
        });

        m_timeoutTimer.start(timeoutMs);
        m_process.start();
    }

    void deliver(ScriptResult result)
    {
        if (m_delivered)
            return;
        m_delivered = true;
        QObject *target = m_hasContext ? m_context.data() : QCoreApplication::instance();
        if (!target || !m_done)
            return;
        QMetaObject::invokeMethod(
            target,
            [done = std::move(m_done), result = std::move(result)]() mutable { done(std::move(result)); },
            Qt::QueuedConnection);
    }

    void failWith(ScriptResult result)
    {
        deliver(std::move(result));
        finishLater();
    }

private:
    void capture(QByteArray &buffer, const QByteArray &chunk)
    {
        if (m_overflowed || chunk.isEmpty())
            return;
        buffer.append(chunk);
        if (static_cast<std::size_t>(m_output.size() + m_error.size()) <= ScriptExecutor::maxOutputBytes)
            return;
        m_overflowed = true;
        m_output.clear();
        m_error.clear();
        m_timeoutTimer.stop();
        deliver(ScriptResult::error("Script output exceeded the limit of 16 MiB; the script was stopped"));
        signalGroup(SIGKILL);
    }

    void terminate()
    {
        signalGroup(SIGTERM);
        m_killTimer.start(ScriptExecutor::killGraceMilliseconds);
    }

    void signalGroup(int signal)
    {
        if (m_pid <= 0)
            return;
        if (::kill(-m_pid, signal) != 0 && m_process.state() != QProcess::NotRunning)
            ::kill(m_pid, signal); // group not formed yet: at least reach the script itself
    }

    // Gone once the process has ended and no SIGKILL is pending for its group.
    void finishLater()
    {
        if (m_process.state() == QProcess::NotRunning && !m_killTimer.isActive())
            deleteLater();
    }

    bool m_hasContext;
    QPointer<QObject> m_context;
    ScriptExecutor::Completion m_done;
    QProcess m_process;
    QTimer m_timeoutTimer;
    QTimer m_killTimer;
    QByteArray m_output;
    QByteArray m_error;
    pid_t m_pid = 0;
    bool m_delivered = false;
    bool m_overflowed = false;
};

} // namespace

void ScriptExecutor::setWeatherLocationSource(std::function<std::string()> source)
{
    weatherLocationSource() = std::move(source);
}

void ScriptExecutor::execute(const std::string &path, std::optional<double> timeoutSeconds, QObject *context,
                             Completion done)
{
    auto *run = new ScriptRun(context, std::move(done));

    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) {
        run->failWith(ScriptResult::error("Script not found: " + path));
        return;
    }
    const auto interpreter = resolveInterpreter(path);
    if (!interpreter && ::access(path.c_str(), X_OK) != 0) {
        run->failWith(ScriptResult::error("Script is not executable: " + path));
        return;
    }

    // A time-out that is not a finite, non-negative number is a caller's mistake; the default
    // is the safe reading of it.
    double seconds = timeoutSeconds.value_or(defaultTimeout);
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = defaultTimeout;
    const double ms = std::min(seconds * 1000.0, static_cast<double>(INT_MAX));

    // The child runs in the script's folder, so a relative path must not be resolved again there.
    const QString scriptPath = info.absoluteFilePath();
    QString program = scriptPath;
    QStringList arguments;
    if (interpreter) {
        program = QString::fromStdString(*interpreter);
        arguments << scriptPath;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QString::fromUtf8(searchPath.data(), searchPath.size()));
    if (const auto &source = weatherLocationSource()) {
        const std::string location = source();
        if (!location.empty()) {
            environment.insert(
                QString::fromUtf8(weatherLocationVariable.data(), weatherLocationVariable.size()),
                QString::fromStdString(location));
        }
    }

    run->start(program, arguments, info.absolutePath(), environment, static_cast<int>(std::ceil(ms)));
}

std::optional<std::string> ScriptExecutor::resolveInterpreter(const std::string &path)
{
    if (const auto head = readHead(path); head && text::isValidUtf8(*head) && head->starts_with("#!")) {
        const std::string_view line = text::trimBlanks(text::splitLines(*head).front().substr(2));
        if (line.find("env ") != std::string_view::npos) {
            std::size_t parts = 0;
            std::size_t start = 0;
            // Split at single blanks, empty pieces not counted.
            while (start <= line.size()) {
                const auto blank = line.find(' ', start);
                const auto end = blank == std::string_view::npos ? line.size() : blank;
                if (end > start)
                    ++parts;
                if (blank == std::string_view::npos)
                    break;
                start = blank + 1;
            }
            if (parts >= 2)
                return "/usr/bin/env";
        }
        if (!line.empty() &&
            QFileInfo::exists(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))))
            return std::string(line);
    }
    return interpreterForExtension(path);
}

std::optional<double> ScriptExecutor::parseInterval(std::string_view text)
{
    if (text.size() < 2)
        return std::nullopt;
    const char unit = text.back();
    std::string_view number = text.substr(0, text.size() - 1);
    if (number.starts_with('+'))
        number.remove_prefix(1);
    if (number.empty() || number.starts_with('+'))
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Not finite would become a timer interval that cannot be represented.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    switch (unit) {
    case 's':
        return value;
    case 'm':
        return value * 60;
    case 'h':
        return value * 3600;
    case 'd':
        return value * 86400;
    default:
        return std::nullopt;
    }
}

std::optional<double> ScriptExecutor::intervalFromFileName(std::string_view name)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = name.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(name.substr(start));
            break;
        }
        parts.push_back(name.substr(start, dot - start));
        start = dot + 1;
    }
    if (parts.size() < 3)
        return std::nullopt;
    return parseInterval(parts[parts.size() - 2]);
}

} // namespace quillpane
