#pragma once

#include "platform/RemotePushRegistrar.h"

#include <QObject>

namespace quillpane {

// Linux has no remote-notification service: every registration fails with
// kUnavailableMessage, never with a device token.
class UnavailableRemotePushRegistrar : public RemotePushRegistrar
{
public:
    static constexpr const char *kUnavailableMessage = "Remote notifications are not available on this system";

    void registerForRemoteNotifications(TokenReceived onToken, RegistrationFailed onError) override;

private:
    // Answers are queued on it, so none arrives after the registrar is gone.
    QObject m_context;
};

} // namespace quillpane
