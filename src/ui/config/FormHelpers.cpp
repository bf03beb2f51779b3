/*
 * Checks URL text typed in the card editor. Text with whitespace anywhere is refused before the
 * pull engine's parser sees it. An accepted address must be https or a local host, unless the
 * HTTPS rule is off. The same test yields the message under a field, a yes or no, and, with an
 * empty URL also counted, whether JSONPath testing is off.
 */
#include "ui/config/FormHelpers.h"

#include "engine/HTTPPull.h"
#include "sources/LocalHost.h"

#include <algorithm>

namespace quillpane {

namespace {

bool hasWhitespace(const std::string &text)
{
    // The text goes through QString so that isSpace catches Unicode whitespace, such as a no-break
    // space, as well as ASCII.
    const QString wide = QString::fromStdString(text);
    return std::any_of(wide.begin(), wide.end(), [](QChar c) { return c.isSpace(); });
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QUrl> parseEditorURL(const std::string &text)
{
    if (hasWhitespace(text))
        return std::nullopt;
    return HTTPPull::parseURL(text);
}

std::optional<std::string> urlValidationMessage(const std::string &text, const std::string &fieldName)
{
    if (text.empty())
        return std::nullopt;
    const std::optional<QUrl> url = parseEditorURL(text);
    if (!url)
        return "Enter a valid " + fieldName + ".";
    if (isHttps(*url) || isLocalHost(*url))
        return std::nullopt;
    return fieldName + " must use HTTPS for remote connections. Plain HTTP is only allowed for localhost.";
}

bool isAllowedEndpointURL(const std::string &text, bool enforceHTTPS)
{
    const std::optional<QUrl> url = parseEditorURL(text);
    if (!url)
        return false;
    return !enforceHTTPS || isHttps(*url) || isLocalHost(*url);
}

bool isJSONPathTestDisabled(const std::string &url, bool enforceHTTPS)
{
    return url.empty() || !isAllowedEndpointURL(url, enforceHTTPS);
}

} // namespace quillpane
