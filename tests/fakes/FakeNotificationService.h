#pragma once

#include "platform/NotificationService.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// Answers at once with the configured status, permission answer and delivery error, and
// records what was asked.
class FakeNotificationService : public NotificationService
{
public:
    void authorizationStatus(std::function<void(AuthorizationStatus)> done) override
    {
        ++statusQueries;
        done(status);
    }
    void requestAuthorization(std::function<void(bool, Error)> done) override
    {
        ++authorizationRequests;
        done(grant, authorizationError);
    }
    void add(const Request &request, std::function<void(Error)> done) override
    {
        added.push_back(request);
        done(deliveryError);
    }

    AuthorizationStatus status = AuthorizationStatus::authorized;
    bool grant = true;
    Error authorizationError;
    Error deliveryError;

    int statusQueries = 0;
    int authorizationRequests = 0;
    std::vector<Request> added;
};

} // namespace quillpane
