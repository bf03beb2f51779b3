/*
 * Builds and converts the reply a transport returns. success, failure and refused stamp the
 * current UTC time through iso8601::format, and refused is a failure with overBound set. fromJson
 * and toJson cover only status, card, message and timestamp.
 */
#include "model/records/PushResponse.h"

#include "model/Iso8601.h"
#include "model/Json.h"

namespace quillpane {

PushResponse PushResponse::success(std::string card, std::optional<std::string> message)
{
    // overBound starts false; only refused sets it.
    return PushResponse { "ok", std::move(card), std::move(message),
                          iso8601::format(std::chrono::system_clock::now()), false };
}

PushResponse PushResponse::failure(std::string message)
{
    // A failure names no card.
    return PushResponse { "error", std::nullopt, std::move(message),
                          iso8601::format(std::chrono::system_clock::now()), false };
}

PushResponse PushResponse::refused(std::string message)
{
    PushResponse response = failure(std::move(message));
    response.overBound = true;
    return response;
}

PushResponse PushResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    PushResponse p;
    // status and timestamp are required but accepted as any string; overBound is not read and
    // stays false.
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
    json::putIfPresent(out, "card", p.card);
    json::putIfPresent(out, "message", p.message);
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
