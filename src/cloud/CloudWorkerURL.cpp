/*
 * Decides whether a URL points at the build's cloud card-worker host. The host set is built once,
 * from a compile-time define, and the two-argument check accepts a caller-supplied set instead.
 */
#include "cloud/CloudWorkerURL.h"

#ifndef QUILLPANE_CLOUD_WORKER_HOST
#define QUILLPANE_CLOUD_WORKER_HOST ""
#endif

namespace quillpane {

const std::set<std::string> &cloudWorkerHosts()
{
    // Checked when the build is configured: empty, or one lower-case host name.
    static const std::set<std::string> hosts = [] {
        const std::string host = QUILLPANE_CLOUD_WORKER_HOST;
        return host.empty() ? std::set<std::string> {} : std::set<std::string> { host };
    }();
    return hosts;
}

bool isCloudWorkerURL(const QUrl &url)
{
    return isCloudWorkerURL(url, cloudWorkerHosts());
}

bool isCloudWorkerURL(const QUrl &url, const std::set<std::string> &hosts)
{
    // The scheme is compared case-insensitively, so "HTTPS" passes as well as "https"; an invalid
    // URL fails here.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    // port() is -1 when the URL names no port; an explicit 443 is accepted, any other port is
    // refused.
    if (url.port() != -1 && url.port() != 443)
        return false;
    const std::string host = url.host().toLower().toStdString();
    return !host.empty() && hosts.count(host) != 0;
}

} // namespace quillpane
