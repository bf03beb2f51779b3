#pragma once

#include "model/JsonFwd.h"

#include <cstdint>
#include <string>

namespace quillpane {

// Credentials of the realtime channel.
struct RealtimeToken
{
    std::string token;
    std::string expiresAt; // the expiry instant as text
    std::string supabaseUrl; // base of the realtime endpoint
    std::string supabaseAnonKey; // sent as "apikey"
    std::int64_t userId = 0;

    static RealtimeToken fromJson(const Json &value, const std::string &path = {});

    bool operator==(const RealtimeToken &) const = default;
};

Json toJson(const RealtimeToken &token);

} // namespace quillpane
