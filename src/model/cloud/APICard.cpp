/*
 * Decodes a cloud card from JSON and turns it into a local CardConfig. fromJson requires the four
 * identity fields and treats every other field as optional, handing nested objects to the OAuth2,
 * extraction and menu-bar readers. toCardConfig maps the cloud's text fields onto local enums with
 * fallbacks, so once decoding succeeds the conversion cannot fail.
 */
#include "model/cloud/APICard.h"

#include "model/Json.h"
#include "model/records/RecordJson.h"

namespace quillpane {

namespace {

// Every value in the header object must be a string, and a non-string value fails with that
// child's path. All keys are kept, not only "key" and "value".
std::map<std::string, std::string> readHeader(const Json &value, const std::string &path)
{
    json::requireObject(value, path);
    std::map<std::string, std::string> header;
    for (const auto &[key, text] : value.items())
        header[key] = json::asString(text, json::childPath(path, key));
    return header;
}

CardSource sourceOf(const APICard &card)
{
    if (card.source == "fileWatch")
        return CardSource::pull(PullMode::file);
    // Both push spellings become a push source under the cloud cardId.
    if (card.source == "push" || card.source == "localPush")
        return CardSource::push(card.cardId);
    // "remote", and anything unrecognised ("script" included), is fetched over HTTP.
    return CardSource::pull(PullMode::http);
}

// Comparing an optional with a literal is false for nullopt, so an absent or unrecognised authType
// gives none. Matching is case-sensitive.
AuthType authTypeOf(const std::optional<std::string> &text)
{
    if (text == "basic")
        return AuthType::basic;
    if (text == "bearer")
        return AuthType::bearer;
    if (text == "oauth2")
        return AuthType::oauth2;
    return AuthType::none;
}

// A header object without the key yields empty text instead of failing.
std::string valueOr(const std::map<std::string, std::string> &header, const char *key)
{
    auto it = header.find(key);
    return it == header.end() ? std::string() : it->second;
}

} // namespace

APICard APICard::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    APICard c;
    c.workspaceId = r.requireString("workspaceId");
    c.cardId = r.requireString("cardId");
    c.name = r.requireString("name");
    c.source = r.requireString("source");
    c.url = r.optionalString("url");
    c.refreshInterval = r.optionalInt64("refreshInterval");
    c.headers = r.optionalArray<std::map<std::string, std::string>>("headers", readHeader);
    c.jsonPath = r.optionalString("jsonPath");
    c.filePath = r.optionalString("filePath");
    c.parsingMode = r.optionalString("parsingMode");
    c.authType = r.optionalString("authType");
    // The reader returns the nested object together with its path, so errors inside it name the
    // full location.
    if (auto o = r.optionalObject("oauth2"))
        c.oauth2 = APICardOAuth2::fromJson(o->object(), o->path());
    c.jsonPathExtractions =
        r.optionalArray<APICardExtraction>("jsonPathExtractions", recordjson::reader<APICardExtraction>());
    if (auto m = r.optionalObject("menuBar"))
        c.menuBar = APICardMenuBar::fromJson(m->object(), m->path());
    return c;
}

CardConfig APICard::toCardConfig() const
{
    CardConfig c;
    // The id is fresh on every call, so converting the same cloud card twice gives two distinct
    // local ids.
    c.id = Uuid::random();
    c.name = name;
    c.url = url.value_or("");
    // An absent interval means 60 seconds; a stored 300 becomes 300.0.
    c.refreshInterval = refreshInterval ? static_cast<double>(*refreshInterval) : 60.0;
    c.source = sourceOf(*this);
    c.authType = authTypeOf(authType);
    // Only these four settings are copied; the client secret is not part of them.
    if (oauth2)
        c.oauth2Config = OAuth2Config { oauth2->tokenUrl.value_or(""), oauth2->clientId.value_or(""),
                                        oauth2->scopes, oauth2->audience };
    if (headers)
        for (const auto &header : *headers)
            c.headers.push_back({ Uuid::random(), valueOr(header, "key"), valueOr(header, "value") });
    if (jsonPathExtractions)
        for (const auto &extraction : *jsonPathExtractions)
            c.jsonPathExtractions.push_back(extraction.toJSONPathExtraction());
    if (menuBar) {
        // A menuBar object without "enabled" counts as off. Background and text colour are copied
        // even then.
        c.defaultMenuBar = menuBar->enabled.value_or(false);
        c.defaultMenuBarBackground = menuBar->background;
        c.defaultMenuBarTextColor = menuBar->textColor;
    }
    c.fileWatchPath = filePath;
    // An absent parsing mode stays unset; a present one goes through the raw-value lookup.
    c.fileWatchParsingMode = parsingMode ? fileWatchParsingModeFromRawValue(*parsingMode) : std::nullopt;
    c.fileWatchJsonPath = jsonPath;
    // A definition that came from the cloud is always marked for sync.
    c.cloudSyncEnabled = true;
    return c;
}

} // namespace quillpane
