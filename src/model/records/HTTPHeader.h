#pragma once

#include "model/JsonFwd.h"
#include "model/Uuid.h"

#include <string>

namespace quillpane {

// One extra request header of a card's fetch. The identifier is required on reading.
struct HTTPHeader
{
    Uuid id;
    std::string key;
    std::string value;

    static HTTPHeader fromJson(const Json &value, const std::string &path = {});

    // Whether the value is likely a credential, judged by the name (any letter case):
    // Authorization, Proxy-Authorization, Cookie, and any name containing "key", "token",
    // "secret" or "auth" (X-Api-Key, X-Auth-Token, …).
    bool carriesCredentials() const;

    bool operator==(const HTTPHeader &) const = default;
};

Json toJson(const HTTPHeader &header);

} // namespace quillpane
