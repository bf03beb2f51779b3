/*
 * Decodes and encodes the realtime channel credentials. All five fields are required, and toJson
 * writes the same keys back, so the result can be read again with fromJson.
 */
#include "model/cloud/RealtimeToken.h"

#include "model/Json.h"

namespace quillpane {

RealtimeToken RealtimeToken::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    RealtimeToken t;
    t.token = r.requireString("token");
    // The expiry stays text and is not parsed here.
    t.expiresAt = r.requireString("expiresAt");
    t.supabaseUrl = r.requireString("supabaseUrl");
    t.supabaseAnonKey = r.requireString("supabaseAnonKey");
    t.userId = r.requireInt64("userId");
    return t;
}

Json toJson(const RealtimeToken &t)
{
    Json out = Json::object();
    out["token"] = t.token;
    out["expiresAt"] = t.expiresAt;
    out["supabaseUrl"] = t.supabaseUrl;
    out["supabaseAnonKey"] = t.supabaseAnonKey;
    out["userId"] = t.userId;
    return out;
}

} // namespace quillpane
