#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillpane {

// Registration with the system's remote-notification service. Exactly one of the two
// callbacks answers, on the main thread, on a later turn of the event loop.
class RemotePushRegistrar
{
public:
    using TokenReceived = std::function<void(const std::vector<std::uint8_t> &deviceToken)>;
    using RegistrationFailed = std::function<void(const std::string &errorDescription)>;

    virtual ~RemotePushRegistrar() = default;
    virtual void registerForRemoteNotifications(TokenReceived onToken, RegistrationFailed onError) = 0;
};

} // namespace quillpane
