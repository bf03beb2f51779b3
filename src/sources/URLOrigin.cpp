/*
 * Reduces a URL to its lower-cased scheme, lower-cased host and effective port, and writes that
 * triple back out as text.
 */
#include "sources/URLOrigin.h"

namespace quillpane {

std::optional<URLOrigin> URLOrigin::of(const QUrl &url)
{
    URLOrigin origin;
    origin.scheme = url.scheme().toLower().toStdString();
    origin.host = url.host().toLower().toStdString();
    const int defaultPort = origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80 : -1;
    origin.port = url.port(defaultPort);
    if (origin.host.empty() || origin.port < 0)
        return std::nullopt;
    return origin;
}

std::string URLOrigin::text() const
{
    // An IPv6 address keeps its brackets, as in a URL.
    const bool ipv6 = host.find(':') != std::string::npos;
    return scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace quillpane
