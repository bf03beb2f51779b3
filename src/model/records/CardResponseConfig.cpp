/*
 * Reads, writes and hashes the card configuration carried in a card-data response. Reading sets a
 * field only when its key is present, and hands nested objects and lists to their own readers,
 * whose failures reject the whole configuration. Writing puts back only the fields that are set,
 * so a read-then-write round trip keeps absent keys absent. The hash mixes in every field that
 * operator== compares, so equal configurations hash equally.
 */
#include "model/records/CardResponseConfig.h"

#include "model/records/RecordHash.h"
#include "model/records/RecordJson.h"

namespace quillpane {

CardResponseConfig CardResponseConfig::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardResponseConfig c;
    c.id = r.optionalString("id");
    c.name = r.optionalString("name");
    c.url = r.optionalString("url");
    c.refreshInterval = r.optionalDouble("refreshInterval");
    c.source = r.optionalString("source");
    c.authType = r.optionalString("authType");
    // oauth2, displayRules and menuBar stay nullopt when their key is absent. When the key is
    // present, it must hold a readable value.
    if (const Json *oauth = r.find("oauth2"))
        c.oauth2 = CardResponseOAuth2Config::fromJson(*oauth, r.pathOf("oauth2"));
    c.headers = r.optionalArray<CardResponseHeader>("headers", recordjson::reader<CardResponseHeader>());
    c.jsonPathExtractions = r.optionalArray<CardResponseExtraction>(
        "jsonPathExtractions", recordjson::reader<CardResponseExtraction>());
    if (const Json *rules = r.find("displayRules"))
        c.displayRules = DisplayRule::listFromJson(*rules, r.pathOf("displayRules"));
    if (const Json *menuBar = r.find("menuBar"))
        c.menuBar = CardResponseMenuBar::fromJson(*menuBar, r.pathOf("menuBar"));
    c.identifier = r.optionalString("identifier");
    c.filePath = r.optionalString("filePath");
    c.parsingMode = r.optionalString("parsingMode");
    return c;
}

Json toJson(const CardResponseConfig &c)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    putIfPresent(out, "id", c.id);
    putIfPresent(out, "name", c.name);
    putIfPresent(out, "url", c.url);
    putIfPresent(out, "refreshInterval", c.refreshInterval);
    putIfPresent(out, "source", c.source);
    putIfPresent(out, "authType", c.authType);
    putIfPresent(out, "oauth2", c.oauth2, json::viaToJson);
    putIfPresent(out, "headers", c.headers, recordjson::writeList<CardResponseHeader>);
    putIfPresent(out, "jsonPathExtractions", c.jsonPathExtractions,
                 recordjson::writeList<CardResponseExtraction>);
    putIfPresent(out, "displayRules", c.displayRules, json::viaToJson);
    putIfPresent(out, "menuBar", c.menuBar, json::viaToJson);
    putIfPresent(out, "identifier", c.identifier);
    putIfPresent(out, "filePath", c.filePath);
    putIfPresent(out, "parsingMode", c.parsingMode);
    return out;
}

} // namespace quillpane

namespace {

// Hashes an optional list so that "absent" and "empty" stay distinct.
template<typename T> void addList(std::size_t &seed, const std::optional<std::vector<T>> &list)
{
    using quillpane::recordhash::add;
    using quillpane::recordhash::combine;
    // A present list mixes in size + 1 and an absent one mixes in 0. An empty list therefore adds
    // 1 and a missing one adds 0. Two headers add 3 and then each header's own hash.
    combine(seed, list ? list->size() + 1 : 0);
    if (list)
        for (const auto &element : *list)
            add(seed, element);
}

} // namespace

std::size_t
std::hash<quillpane::CardResponseConfig>::operator()(const quillpane::CardResponseConfig &c) const noexcept
{
    using quillpane::recordhash::add;
    // All fourteen fields are mixed in, covering everything operator== compares.
    std::size_t seed = 0;
    add(seed, c.id);
    add(seed, c.name);
    add(seed, c.url);
    add(seed, c.refreshInterval);
    add(seed, c.source);
    add(seed, c.authType);
    add(seed, c.oauth2);
    addList(seed, c.headers);
    addList(seed, c.jsonPathExtractions);
    // Rules have no hash of their own; equal rule lists encode to identical bytes.
    if (c.displayRules)
        add(seed, quillpane::json::describe(quillpane::toJson(*c.displayRules)));
    else
        quillpane::recordhash::combine(seed, 0);
    add(seed, c.menuBar);
    add(seed, c.identifier);
    add(seed, c.filePath);
    add(seed, c.parsingMode);
    return seed;
}
