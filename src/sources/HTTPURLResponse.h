#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

namespace quillpane {

// The HTTP answer to a request: its final address (after redirects), status and header fields.
struct HTTPURLResponse
{
    QUrl url;
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first value of the field (any letter case).
    std::optional<QByteArray> value(const QByteArray &field) const
    {
        for (const auto &header : headers) {
            if (header.first.compare(field, Qt::CaseInsensitive) == 0)
                return header.second;
        }
        return std::nullopt;
    }
};

} // namespace quillpane
