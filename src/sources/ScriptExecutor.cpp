/*
 * Checks that a script exists and can be started, picks an interpreter from its "#!" line or its
 * extension, and hands ProcessRun a request that runs it in the script's folder with a fixed PATH
 * and, when set, the weather location variable. Every ending, including a failed check before the
 * start, reaches the caller's completion as a ScriptResult through ProcessRun's deferred delivery,
 * never from inside execute. The interval helpers read refresh periods such as "5m" from file
 * names and share no state with the run.
 */
#include "sources/ScriptExecutor.h"

#include "model/Text.h"
#include "sources/ProcessRun.h"

#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quillpane {

static_assert(ScriptExecutor::killGraceMilliseconds == ProcessRun::killGraceMilliseconds);

namespace {

// Reads at most 256 bytes. A FIFO or device must not block the main thread, so only regular
// files are read.
std::optional<std::string> readHead(const std::string &path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; O_CLOEXEC keeps the
    // descriptor out of child processes.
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
            // A signal-interrupted read is retried and short reads loop until 256 bytes or end of
            // file, so a 40-byte script yields all 40; a read error leaves no head at all.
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

// The last dot of the base name starts the extension, compared in lower case: "Stats.PY" gives
// python3, "a.tar.js" gives node, "run" gives none.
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

// A non-zero exit keeps the run's error text unless it is not valid UTF-8, so exit 2 with "bad
// input" becomes "Exit code 2: bad input"; an abandoned run falls through to the generic error.
ScriptResult scriptResult(ProcessRun::Outcome outcome)
{
    using Ending = ProcessRun::Outcome::Ending;
    switch (outcome.ending) {
    case Ending::exited:
        if (outcome.exitCode == 0)
            return ScriptResult::success(std::move(outcome.output));
        if (!text::isValidUtf8(outcome.error))
            outcome.error = "Unknown error";
        return ScriptResult::error("Exit code " + std::to_string(outcome.exitCode) + ": " + outcome.error);
    case Ending::signalled:
        // Killed by a signal: there is no exit status.
        return ScriptResult::error("Terminated by signal " + std::to_string(outcome.signal));
    case Ending::failedToStart:
        return ScriptResult::error("Failed to run script: " + outcome.startError);
    case Ending::timedOut:
        return ScriptResult::timeout();
    case Ending::outputLimitExceeded:
        return ScriptResult::error("Script output exceeded the limit of 16 MiB; the script was stopped");
    case Ending::abandoned:
        break;
    }
    return ScriptResult::error("Unknown error");
}

} // namespace

ScriptExecutor::ScriptExecutor(WeatherLocation weatherLocation)
    : m_weatherLocation(std::move(weatherLocation))
{
}

void ScriptExecutor::execute(const std::string &path, std::optional<double> timeoutSeconds, QObject *context,
                             Completion done) const
{
    // Checks made before anything runs arrive the same way as a run's result would.
    const auto failLater = [&](ScriptResult result) {
        // The empty Outcome only carries the call to a later event-loop turn; it is ignored and
        // the prepared result is passed on. Callers return right after, since done has been moved
        // away.
        ProcessRun::deliverLater({}, context,
                                 [done = std::move(done), result = std::move(result)](ProcessRun::Outcome) mutable {
                                     if (done)
                                         done(std::move(result));
                                 });
    };

    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) {
        failLater(ScriptResult::error("Script not found: " + path));
        return;
    }
    // The execute-permission check applies only when no interpreter was found, because then the
    // file itself is the program.
    const auto interpreter = resolveInterpreter(path);
    if (!interpreter && ::access(path.c_str(), X_OK) != 0) {
        failLater(ScriptResult::error("Script is not executable: " + path));
        return;
    }

    // A time-out that is not a finite, non-negative number is a caller's mistake; the default
    // is the safe reading of it.
    double seconds = timeoutSeconds.value_or(defaultTimeout);
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = defaultTimeout;
    // Capping in double before the int conversion keeps a time-out such as 1e9 s from overflowing;
    // it becomes INT_MAX milliseconds.
    const double ms = std::min(seconds * 1000.0, static_cast<double>(INT_MAX));

    ProcessRun::Request request;
    // The child runs in the script's folder, so a relative path must not be resolved again there.
    const std::string scriptPath = info.absoluteFilePath().toStdString();
    request.program = scriptPath;
    if (interpreter) {
        request.program = *interpreter;
        request.arguments.push_back(scriptPath);
    }
    request.workingDirectory = info.absolutePath().toStdString();
    request.environment.emplace_back("PATH", std::string(searchPath));
    if (m_weatherLocation) {
        std::string location = m_weatherLocation();
        if (!location.empty())
            request.environment.emplace_back(std::string(weatherLocationVariable), std::move(location));
    }
    // Rounding up keeps a tiny time-out from shrinking: 0.0015 s gives 2 ms, and the default 30 s
    // gives 30000.
    request.timeoutMilliseconds = static_cast<int>(std::ceil(ms));
    request.maxOutputBytes = maxOutputBytes;

    ProcessRun::start(std::move(request), context, [done = std::move(done)](ProcessRun::Outcome outcome) {
        if (done)
            done(scriptResult(std::move(outcome)));
    });
}

std::optional<std::string> ScriptExecutor::resolveInterpreter(const std::string &path)
{
    // A head that cannot be read, is not valid UTF-8 or lacks "#!" leaves the choice to the
    // extension.
    if (const auto head = readHead(path); head && text::isValidUtf8(*head) && head->starts_with("#!")) {
        const std::string_view line = text::trimBlanks(text::splitLines(*head).front().substr(2));
        // An env line of two or more words, such as "/usr/bin/env python3", runs through
        // /usr/bin/env; a bare "/usr/bin/env" has lost its trailing blank to the trim and goes to
        // the existence check instead.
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
        // Otherwise the whole line must name an existing file, so "/bin/bash" is taken while
        // "/bin/sh -e" usually is not and the extension is tried.
        if (!line.empty() &&
            QFileInfo::exists(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))))
            return std::string(line);
    }
    return interpreterForExtension(path);
}

// The last character is the unit and the rest a decimal number: "1.5h" gives 5400, "-5m" gives
// -300 since from_chars reads a minus, and "5M" or "5" give nothing.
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

// Every dot splits, empty pieces included, and the piece before the last one is read: "a.b.1h.py"
// gives 3600, while "5m.sh" has only two parts and gives nothing.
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
