#include "platform/linux/UnavailableRemotePushRegistrar.h"

#include <QMetaObject>

namespace quillpane {

void UnavailableRemotePushRegistrar::registerForRemoteNotifications(TokenReceived /*onToken*/,
                                                                    RegistrationFailed onError)
{
    QMetaObject::invokeMethod(
        &m_context, [onError = std::move(onError)] { onError(kUnavailableMessage); }, Qt::QueuedConnection);
}

} // namespace quillpane
