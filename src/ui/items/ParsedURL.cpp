/*
 * Turns a UTF-8 text into a strictly parsed QUrl, giving none for an empty or invalid text.
 */
#include "ui/items/ParsedURL.h"

namespace quillpane {

std::optional<QUrl> parsedURL(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    QUrl url(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace quillpane
