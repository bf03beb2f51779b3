#pragma once

// Runs one user script as a child process with a fixed search path and a small environment,
// and races it against a time-out. Everything happens on the Qt main thread without blocking
// it: the result arrives later through a callback.

#include "sources/ScriptResult.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QObject;

namespace quillpane {

class ScriptExecutor
{
public:
    static constexpr double defaultTimeout = 30.0;
    static constexpr std::string_view searchPath =
        "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin";
    static constexpr std::string_view weatherLocationVariable = "QUILLPANE_WEATHER_LOCATION";
    // A runaway script must not exhaust memory: past this much captured output it is killed.
    static constexpr std::size_t maxOutputBytes = 16 * 1024 * 1024;
    // Time between SIGTERM and SIGKILL for a script that outlived its time-out.
    static constexpr int killGraceMilliseconds = 2000;

    using Completion = std::function<void(ScriptResult)>;
    // The weather location handed to scripts (the user's setting), read at every run.
    using WeatherLocation = std::function<std::string()>;

    // Without a weather location, or when it gives empty text, scripts get no
    // weatherLocationVariable.
    explicit ScriptExecutor(WeatherLocation weatherLocation = {});

    // Runs the script at path (used as given, no "~" or variable expansion). timeoutSeconds
    // absent means defaultTimeout. done is called exactly once, on the main thread, on a later
    // turn of the event loop (never from inside execute); it is dropped when context is given
    // and has been destroyed by then. Without context it runs in the application object.
    void execute(const std::string &path, std::optional<double> timeoutSeconds, QObject *context,
                 Completion done) const;

    // The interpreter to run the script with: its "#!" line, else its extension; absent when the
    // file is to be run itself.
    static std::optional<std::string> resolveInterpreter(const std::string &path);

    // "30s", "5m", "2h", "1d" -> seconds; absent for anything else.
    static std::optional<double> parseInterval(std::string_view text);
    // "cpu.5m.sh" -> 300: the interval between the last two dots of a name with at least three parts.
    static std::optional<double> intervalFromFileName(std::string_view name);

private:
    WeatherLocation m_weatherLocation;
};

} // namespace quillpane
