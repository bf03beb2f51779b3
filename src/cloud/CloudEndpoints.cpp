#include "cloud/CloudEndpoints.h"

#include <QString>

#ifndef QUILLPANE_CLOUD_API_BASE_URL
// Without the define, the base is empty and the build has no cloud.
#define QUILLPANE_CLOUD_API_BASE_URL ""
#endif

namespace quillpane {

std::optional<QUrl> CloudEndpoints::apiBaseURL()
{
    // Checked when the build is configured: empty, or an https URL ending in "/api/v1".
    static const std::optional<QUrl> base = []() -> std::optional<QUrl> {
        // Built on first use only; later calls return the same value.
        const QString text = QStringLiteral(QUILLPANE_CLOUD_API_BASE_URL);
        if (text.isEmpty())
            return std::nullopt;
        return QUrl(text, QUrl::StrictMode);
    }();
    return base;
}

QUrl CloudEndpoints::endpointURL(const QUrl &base, std::string_view relativePath)
{
    QString path = base.path();
    // Trailing and leading slashes are stripped so the join has exactly one: "/api/v1/" with
    // "/workspaces/x" gives "/api/v1/workspaces/x".
    while (path.endsWith(u'/'))
        path.chop(1);
    QString relative = QString::fromUtf8(relativePath.data(), static_cast<qsizetype>(relativePath.size()));
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    QUrl url = base;
    url.setPath(path + u'/' + relative);
    return url;
}

} // namespace quillpane
