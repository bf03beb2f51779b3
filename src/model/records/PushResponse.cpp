#include "model/records/PushResponse.h"

#include "model/Json.h"

#include <cstdio>
#include <ctime>

namespace quillpane {

std::string PushResponse::formatTimestamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(when));
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

PushResponse PushResponse::success(std::string card)
{
    return PushResponse { "ok", std::move(card), std::nullopt,
                          formatTimestamp(std::chrono::system_clock::now()) };
}

PushResponse PushResponse::failure(std::string message)
{
    return PushResponse { "error", std::nullopt, std::move(message),
                          formatTimestamp(std::chrono::system_clock::now()) };
}

PushResponse PushResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    PushResponse p;
    p.status = r.requireString("status");
    p.card = r.optionalString("card");
    p.message = r.optionalString("message");
    p.timestamp = r.requireString("timestamp");
    return p;
}

Json toJson(const PushResponse &p)
{
    Json out = Json::object();
    out["status"] = p.status;
    if (p.card)
        out["card"] = *p.card;
    if (p.message)
        out["message"] = *p.message;
    out["timestamp"] = p.timestamp;
    return out;
}

void to_json(Json &out, const PushResponse &response)
{
    out = toJson(response);
}

void from_json(const Json &in, PushResponse &response)
{
    response = PushResponse::fromJson(in);
}

} // namespace quillpane
