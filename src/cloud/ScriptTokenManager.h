#pragma once

#include <functional>
#include <optional>
#include <string>

class QObject;

namespace quillpane {

// The account's short-lived script token, sent to the cloud's worker hosts. Until the cloud
// account exists every request fails with "not signed in".
class ScriptTokenManager
{
public:
    // The token, or the error's description when none could be obtained.
    struct Result
    {
        std::optional<std::string> token;
        std::string error;
    };
    using Completion = std::function<void(Result)>;

    static ScriptTokenManager &shared();

    // `done` is called once, on a later turn of the event loop; it is dropped when `context`
    // was given and is gone by then.
    void token(QObject *context, Completion done);
};

} // namespace quillpane
