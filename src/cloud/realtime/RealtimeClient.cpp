/*
 * Decides whether a realtime socket URL may be opened: wss to any host, ws only to this machine,
 * comparing the scheme case-insensitively.
 */
#include "cloud/realtime/RealtimeClient.h"

#include "sources/LocalHost.h"

namespace quillpane {

std::optional<std::string> realtimeURLRefusal(const QUrl &socketURL)
{
    const QString scheme = socketURL.scheme().toLower();
    if (scheme == QLatin1String("wss") || (scheme == QLatin1String("ws") && isLocalHost(socketURL)))
        return std::nullopt;
    return std::string("Connection must use HTTPS");
}

} // namespace quillpane
