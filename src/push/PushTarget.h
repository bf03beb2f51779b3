#pragma once

#include <string>
#include <vector>

namespace quillpane {

struct PushData;
struct PushNotification;

// What the local push server needs of the card engine.
class PushTarget
{
public:
    virtual ~PushTarget() = default;
    // The identifier of every push card, in card order, duplicates kept.
    virtual std::vector<std::string> pushCardIdentifiers() const = 0;
    // Applies pushed items or a bare value to the card with that push identifier.
    virtual void handlePush(const PushData &data, bool suppressCloudForward) = 0;
};

// Posts the user notification that a push may carry.
class PushNotificationPoster
{
public:
    virtual ~PushNotificationPoster() = default;
    virtual void post(const PushNotification &notification) = 0;
};

} // namespace quillpane
