#pragma once

#include "model/Json.h"

namespace quillpane {

// Takes the userInfo of a remote notification, or of any notification the user responded
// to, as a JSON object. The remote-push manager implements it; the notification service
// hands clicks on to it.
class RemoteNotificationHandler
{
public:
    virtual ~RemoteNotificationHandler() = default;
    virtual void handleRemoteNotification(const Json &userInfo) = 0;
};

} // namespace quillpane
