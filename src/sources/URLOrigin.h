#pragma once

// Where a request goes as far as credentials are concerned: scheme, host and port. Two URLs
// of one origin share what the user gave for one of them; any difference is another party.

#include <QUrl>

#include <optional>
#include <string>

namespace quillpane {

struct URLOrigin
{
    std::string scheme; // lower case
    std::string host; // lower case
    int port = -1; // the scheme's default when the URL names none

    // Nothing for a URL without a host or without a port known for its scheme.
    static std::optional<URLOrigin> of(const QUrl &url);
    // "https://example.com:443": every part written out, the port too.
    std::string text() const;

    bool operator==(const URLOrigin &) const = default;
    auto operator<=>(const URLOrigin &) const = default;
};

} // namespace quillpane
