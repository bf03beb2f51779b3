#pragma once

// How the item views read a text from card data as a URL: strictly by RFC 3986, untrimmed. A
// relative reference ("example.com") parses, but opens nothing (UrlOpener needs a scheme).

#include <QUrl>

#include <optional>
#include <string_view>

namespace quillpane {

// None for the empty text and for a text that is no URL reference (a space, a stray "%").
std::optional<QUrl> parsedURL(std::string_view text);

} // namespace quillpane
