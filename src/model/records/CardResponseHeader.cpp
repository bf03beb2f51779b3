/*
 * Reads, writes and hashes a header pair from a card-data response. Both key and value must be
 * strings, and the hash mixes key then value so equal headers hash equally.
 */
#include "model/records/CardResponseHeader.h"

#include "model/records/RecordHash.h"
#include "model/records/RecordJson.h"

namespace quillpane {

CardResponseHeader CardResponseHeader::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardResponseHeader h;
    // A missing or non-string key or value fails the read. An empty string is accepted.
    h.key = r.requireString("key");
    h.value = r.requireString("value");
    return h;
}

Json toJson(const CardResponseHeader &h)
{
    Json out = Json::object();
    out["key"] = h.key;
    out["value"] = h.value;
    return out;
}

} // namespace quillpane

std::size_t
std::hash<quillpane::CardResponseHeader>::operator()(const quillpane::CardResponseHeader &h) const noexcept
{
    using quillpane::recordhash::add;
    std::size_t seed = 0;
    add(seed, h.key);
    add(seed, h.value);
    return seed;
}
