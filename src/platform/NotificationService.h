#pragma once

// Local user notifications of the desktop. Every answer comes back through a callback on the
// thread that asked, now or later, because the desktop's notification server answers over
// IPC.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quillpane {

class NotificationService
{
public:
    enum class AuthorizationStatus {
        notDetermined, // the user has not been asked yet
        denied, // notifications cannot be shown (for instance no notification server)
        authorized,
    };

    // One notification, delivered at once.
    struct Request
    {
        std::string identifier;
        std::string title;
        std::optional<std::string> body;
        std::optional<std::string> subtitle;
        std::optional<std::string> sound; // a named sound; absent means the default sound
        std::map<std::string, std::string> userInfo;
    };

    // Absent on success, else the reason in words.
    using Error = std::optional<std::string>;

    virtual ~NotificationService() = default;

    virtual void authorizationStatus(std::function<void(AuthorizationStatus)> done) = 0;
    // Asks the user for permission. Desktops without a permission prompt grant at once.
    virtual void requestAuthorization(std::function<void(bool granted, Error error)> done)
    {
        done(true, std::nullopt);
    }
    virtual void add(const Request &request, std::function<void(Error)> done) = 0;
};

} // namespace quillpane
