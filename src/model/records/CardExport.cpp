/*
 * Reads and writes a card export record. Each of its four keys is required, and the date text is
 * parsed as a separate step.
 */
#include "model/records/CardExport.h"

#include "model/Iso8601.h"
#include "model/records/RecordJson.h"

namespace quillpane {

CardExport CardExport::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardExport e;
    e.version = r.requireInt64("version");
    auto dateText = r.requireString("exportDate");
    // iso8601::parse gives an empty result for text it cannot read. That becomes a read failure at
    // the exportDate path rather than a default date.
    auto date = iso8601::parse(dateText);
    if (!date)
        json::fail(r.pathOf("exportDate"), "expected date string to be ISO8601-formatted");
    e.exportDate = *date;
    e.includesCredentials = r.requireBool("includesCredentials");
    // Passing the path of "cards" lets a failing card report where it sits in the file.
    e.cards = ExportableCardConfig::listFromJson(r.require("cards"), r.pathOf("cards"));
    return e;
}

Json toJson(const CardExport &e)
{
    Json out = Json::object();
    out["version"] = e.version;
    out["exportDate"] = iso8601::format(e.exportDate);
    out["includesCredentials"] = e.includesCredentials;
    out["cards"] = recordjson::writeList(e.cards);
    return out;
}

} // namespace quillpane
