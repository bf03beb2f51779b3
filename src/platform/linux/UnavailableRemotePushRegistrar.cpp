/*
 * The error callback is queued on m_context rather than called inside the registration call, and
 * the token callback is dropped unused.
 */
#include "platform/linux/UnavailableRemotePushRegistrar.h"

#include "platform/RunLater.h"

namespace quillpane {

void UnavailableRemotePushRegistrar::registerForRemoteNotifications(TokenReceived /*onToken*/,
                                                                    RegistrationFailed onError)
{
    runLater(&m_context, [onError = std::move(onError)] { onError(kUnavailableMessage); });
}

} // namespace quillpane
