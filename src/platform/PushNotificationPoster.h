#pragma once

namespace quillpane {

struct PushNotification;

// Posts the user notification that a push may carry.
class PushNotificationPoster
{
public:
    virtual ~PushNotificationPoster() = default;
    virtual void post(const PushNotification &notification) = 0;
};

} // namespace quillpane
