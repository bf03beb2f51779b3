#pragma once

#include <functional>

namespace quillpane {

// Asks the cloud whether the stored account token is still accepted. The cloud client
// implements it; settings only needs the yes/no answer.
class SessionValidator
{
public:
    virtual ~SessionValidator() = default;

    // Calls `done` once, later, on the main thread, with true only when the server accepted
    // the token. A transport failure or any refusal is false; nothing is thrown.
    virtual void validateSession(std::function<void(bool valid)> done) = 0;
};

} // namespace quillpane
