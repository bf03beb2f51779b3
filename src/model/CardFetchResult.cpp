/*
 * Builds, reads and writes fetch results, and shares one immutable awaiting-push value among all
 * results of that case.
 */
#include "model/CardFetchResult.h"

#include "model/Json.h"

namespace quillpane {

namespace {

// Every result that waits for a push is the same value.
const std::shared_ptr<const CardFetchResult::Value> &awaitingPushValue()
{
    // Made once, on first use; a function-local static is initialised only once even when several
    // threads reach it first.
    static const auto value = std::make_shared<const CardFetchResult::Value>(CardFetchResult::AwaitingPush {});
    return value;
}

} // namespace

CardFetchResult::CardFetchResult()
    : m_value(awaitingPushValue())
{
}

CardFetchResult::CardFetchResult(AwaitingPush)
    : m_value(awaitingPushValue())
{
}

CardFetchResult CardFetchResult::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    const std::string type = r.requireString("type");
    if (type == "structured") {
        auto items = CardData::listFromJson(r.require("data"), r.pathOf("data"));
        // A structured result needs "columns" as well as "data"; if either is missing, the read
        // fails.
        return structured(std::move(items), r.requireInt64("columns"));
    }
    if (type == "simple")
        return simple(r.requireString("data"));
    if (type == "error") {
        auto message = r.requireString("message");
        return error(std::move(message),
                     cardErrorTypeFromJson(r.require("errorType"), r.pathOf("errorType")));
    }
    // Older or unknown cases are taken as waiting for data rather than failing the cache.
    return awaitingPush();
}

Json CardFetchResult::toJson() const
{
    Json out = Json::object();
    // The cases are tested in turn; the final branch takes awaitingPush, the only alternative of
    // the variant left.
    if (const auto *s = asStructured()) {
        out["type"] = "structured";
        out["data"] = quillpane::toJson(s->items);
        out["columns"] = s->columns;
    } else if (const auto *s = asSimple()) {
        out["type"] = "simple";
        out["data"] = s->text;
    } else if (const auto *e = asError()) {
        out["type"] = "error";
        out["message"] = e->message;
        out["errorType"] = quillpane::toJson(e->errorType);
    } else {
        // fromJson does not know this type word, so it reads back as awaitingPush through
        // fromJson's fallback.
        out["type"] = "awaitingPush";
    }
    return out;
}

} // namespace quillpane
