#pragma once

#include <functional>
#include <optional>
#include <string>

class QObject;
class QUrl;

namespace quillpane {

// What a pull card addressed to the cloud needs from the account: whether its address is one
// that takes the account's script token, and that token. The cloud implements it.
class ScriptTokenSource
{
public:
    // The token, or the error's description when none could be obtained.
    struct Result
    {
        std::optional<std::string> token;
        std::string error;
    };
    using Completion = std::function<void(Result)>;

    virtual ~ScriptTokenSource() = default;

    // Whether requests to `url` are sent with the script token.
    virtual bool takesScriptToken(const QUrl &url) const = 0;
    // `done` is called once, on a later turn of the event loop; it is dropped when `context`
    // was given and is gone by then.
    virtual void token(QObject *context, Completion done) = 0;
};

} // namespace quillpane
