/*
 * Keeps header fields in a list searched from the front, matching names without regard to letter
 * case; replacing a field keeps its place and the name spelling it was first set with.
 */
#include "sources/URLRequest.h"

namespace quillpane {

namespace {
bool sameField(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void URLRequest::setValue(const QByteArray &value, const QByteArray &field)
{
    for (auto &header : headers) {
        if (sameField(header.first, field)) {
            header.second = value;
            return;
        }
    }
    headers.append({ field, value });
}

void URLRequest::removeValue(const QByteArray &field)
{
    // Unlike setValue and value, which stop at the first match, this drops every entry with the
    // name.
    headers.removeIf([&](const auto &header) { return sameField(header.first, field); });
}

std::optional<QByteArray> URLRequest::value(const QByteArray &field) const
{
    for (const auto &header : headers) {
        if (sameField(header.first, field))
            return header.second;
    }
    return std::nullopt;
}

} // namespace quillpane
