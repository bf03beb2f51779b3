#pragma once

#include <string>
#include <utility>

namespace quillpane {

// The outcome of one script run.
struct ScriptResult
{
    enum class Kind { success, error, timeout };

    Kind kind = Kind::error;
    // success: every byte the script wrote to standard output.
    std::string output;
    // error: the message shown to the user.
    std::string message;

    static ScriptResult success(std::string bytes) { return { Kind::success, std::move(bytes), {} }; }
    static ScriptResult error(std::string text) { return { Kind::error, {}, std::move(text) }; }
    static ScriptResult timeout() { return { Kind::timeout, {}, {} }; }

    bool isSuccess() const { return kind == Kind::success; }
    bool isError() const { return kind == Kind::error; }
    bool isTimeout() const { return kind == Kind::timeout; }

    bool operator==(const ScriptResult &) const = default;
};

} // namespace quillpane
