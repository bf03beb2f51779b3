/*
 * Reads, writes and hashes the status-bar defaults from a card-data response. All three keys are
 * optional and kept exactly as read.
 */
#include "model/records/CardResponseMenuBar.h"

#include "model/records/RecordHash.h"
#include "model/records/RecordJson.h"

namespace quillpane {

CardResponseMenuBar CardResponseMenuBar::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardResponseMenuBar m;
    // An absent key stays nullopt and toJson leaves it out. So {} reads to an all-unset record
    // that writes back as {}.
    m.enabled = r.optionalBool("enabled");
    m.background = r.optionalString("background");
    m.textColor = r.optionalString("textColor");
    return m;
}

Json toJson(const CardResponseMenuBar &m)
{
    Json out = Json::object();
    recordjson::putIfPresent(out, "enabled", m.enabled);
    recordjson::putIfPresent(out, "background", m.background);
    recordjson::putIfPresent(out, "textColor", m.textColor);
    return out;
}

} // namespace quillpane

std::size_t
std::hash<quillpane::CardResponseMenuBar>::operator()(const quillpane::CardResponseMenuBar &m) const noexcept
{
    using quillpane::recordhash::add;
    // Mixes all three fields, matching operator==, so equal records hash equally.
    std::size_t seed = 0;
    add(seed, m.enabled);
    add(seed, m.background);
    add(seed, m.textColor);
    return seed;
}
