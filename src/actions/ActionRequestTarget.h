#pragma once

// Where an HTTP action's request goes, as its confirmation names it.

#include "sources/URLOrigin.h"

#include <optional>
#include <string>

namespace quillpane {

struct ActionRequestTarget
{
    std::string method; // upper case
    // Nothing while the URL is no valid one, for instance before its form has filled it in.
    std::optional<URLOrigin> origin;

    // "POST to https://example.com:443"
    std::string text() const { return origin ? method + " to " + origin->text() : method; }

    bool operator==(const ActionRequestTarget &) const = default;
};

} // namespace quillpane
