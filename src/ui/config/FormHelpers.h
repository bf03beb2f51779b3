#pragma once

// The card editor's tests of a URL text against the HTTPS rule: plain http only to a local
// host. They judge the text exactly as typed and parse it as the pull engine does, so the
// editor never accepts an address the fetch would refuse to parse.

#include <QUrl>

#include <optional>
#include <string>

namespace quillpane {

// The grammar the editor accepts: text with whitespace anywhere does not parse, and the rest
// parses when the pull engine's strict parser takes it. So "example.com" parses (a reference
// without a scheme, which the HTTPS rule then refuses) and "a b" does not.
std::optional<QUrl> parseEditorURL(const std::string &text);

// The line under a URL field, or none: "Enter a valid <field>." for text that does not
// parse, the HTTPS message for an address that is neither https nor a local host.
std::optional<std::string> urlValidationMessage(const std::string &text, const std::string &fieldName);

// Parses, and is https, or a local host with any scheme, or HTTPS is not enforced.
bool isAllowedEndpointURL(const std::string &text, bool enforceHTTPS);

// Whether the JSONPath tester may not fetch the card's URL.
bool isJSONPathTestDisabled(const std::string &url, bool enforceHTTPS);

} // namespace quillpane
