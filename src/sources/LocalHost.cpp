/*
 * Tells whether a URL's host, lower-cased, is one of three loopback names.
 */
#include "sources/LocalHost.h"

namespace quillpane {

bool isLocalHost(const QUrl &url)
{
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
        host == QLatin1String("::1");
}

} // namespace quillpane
