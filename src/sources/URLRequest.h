#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace quillpane {

// One outgoing HTTP request as a caller builds it for the secure session.
struct URLRequest
{
    QUrl url;
    QByteArray method = "GET";
    QByteArray body;
    // Longest wait for more data; the session's request time-out when absent.
    std::optional<std::chrono::milliseconds> timeout;
    // Header fields in the order they were first set; names compare case-insensitively.
    QList<std::pair<QByteArray, QByteArray>> headers;

    URLRequest() = default;
    explicit URLRequest(QUrl u)
        : url(std::move(u))
    {
    }

    // Sets the field, replacing an earlier value of it (any letter case).
    void setValue(const QByteArray &value, const QByteArray &field);
    void removeValue(const QByteArray &field);
    std::optional<QByteArray> value(const QByteArray &field) const;
};

} // namespace quillpane
