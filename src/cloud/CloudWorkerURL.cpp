#include "cloud/CloudWorkerURL.h"

namespace quillpane {

const std::set<std::string> &cloudWorkerHosts()
{
    static const std::set<std::string> hosts;
    return hosts;
}

bool isCloudWorkerURL(const QUrl &url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    if (url.port() != -1 && url.port() != 443)
        return false;
    return cloudWorkerHosts().count(url.host().toLower().toStdString()) != 0;
}

} // namespace quillpane
