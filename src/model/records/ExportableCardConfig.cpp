/*
 * Converts a stored card configuration to and from the portable export record, and codes that
 * record as JSON. The constructor copies from a CardConfig and drops or blanks credentials unless
 * they are wanted. toCardConfig goes back the other way under a fresh identifier. fromJson and
 * toJson use one fixed key set: optional fields are written only when present and read as absent
 * when missing, while the list and flag keys are always written and always required.
 */
#include "model/records/ExportableCardConfig.h"

#include "model/records/RecordJson.h"

namespace quillpane {

ExportableCardConfig::ExportableCardConfig(const CardConfig &c, bool includeCredentials)
    : id(c.id)
    , name(c.name)
    , url(c.url)
    , refreshInterval(c.refreshInterval)
    , source(c.source)
    , authType(c.authType)
    , oauth2Config(c.oauth2Config)
    , headers(c.headers)
    , jsonPathExtractions(c.jsonPathExtractions)
    , jsonPathColumns(c.jsonPathColumns)
    , defaultMenuBar(c.defaultMenuBar)
    , defaultMenuBarBackground(c.defaultMenuBarBackground)
    , defaultMenuBarTextColor(c.defaultMenuBarTextColor)
    , displayRules(c.displayRules)
    , fileWatchPath(c.fileWatchPath)
    , fileWatchParsingMode(c.fileWatchParsingMode)
    , fileWatchJsonPath(c.fileWatchJsonPath)
    , fileWatchLineLimit(c.fileWatchLineLimit)
    , cloudSyncEnabled(c.cloudSyncEnabled)
{
    // The three optionals are copied as they are, so an absent username stays absent, and headers
    // keep their values.
    if (includeCredentials) {
        basicUsername = c.basicUsername;
        basicPassword = c.basicPassword;
        bearerToken = c.bearerToken;
    } else {
        // The name stays, so the card still shows where its key goes.
        for (HTTPHeader &header : headers) {
            // Judged by name only. For example, X-Api-Key with value abc becomes X-Api-Key with an
            // empty value, while Accept keeps its value.
            if (header.carriesCredentials())
                header.value.clear();
        }
    }
}

CardConfig ExportableCardConfig::toCardConfig() const
{
    CardConfig c; // the machine-bound fields keep their defaults
    // Each call draws a new identifier, so importing the same record twice gives two cards with
    // different ids.
    c.id = Uuid::random();
    c.name = name;
    c.url = url;
    c.refreshInterval = refreshInterval;
    c.source = source;
    c.authType = authType;
    // The credential optionals pass through as the record holds them, so a card made from an
    // export without credentials has none set.
    c.basicUsername = basicUsername;
    c.basicPassword = basicPassword;
    c.bearerToken = bearerToken;
    c.oauth2Config = oauth2Config;
    c.headers = headers;
    c.jsonPathExtractions = jsonPathExtractions;
    c.jsonPathColumns = jsonPathColumns;
    c.defaultMenuBar = defaultMenuBar;
    c.defaultMenuBarBackground = defaultMenuBarBackground;
    c.defaultMenuBarTextColor = defaultMenuBarTextColor;
    c.displayRules = displayRules;
    c.fileWatchPath = fileWatchPath;
    c.fileWatchParsingMode = fileWatchParsingMode;
    c.fileWatchJsonPath = fileWatchJsonPath;
    c.fileWatchLineLimit = fileWatchLineLimit;
    c.cloudSyncEnabled = cloudSyncEnabled;
    return c;
}

ExportableCardConfig ExportableCardConfig::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    ExportableCardConfig e;
    e.id = recordjson::readUuid(r.require("id"), r.pathOf("id"));
    e.name = r.requireString("name");
    e.url = r.requireString("url");
    // Taken as a plain JSON number of seconds; no range check is made here.
    e.refreshInterval = r.requireDouble("refreshInterval");
    e.source = CardSource::fromJson(r.require("source"), r.pathOf("source"));
    e.authType = authTypeFromJson(r.require("authType"), r.pathOf("authType"));
    // A missing credential key reads as absent, which matches toJson leaving absent ones out.
    e.basicUsername = r.optionalString("basicUsername");
    e.basicPassword = r.optionalString("basicPassword");
    e.bearerToken = r.optionalString("bearerToken");
    // Read only when the key is present, and then it must be a valid OAuth2Config object or the
    // whole record fails.
    if (const Json *oauth = r.find("oauth2Config"))
        e.oauth2Config = OAuth2Config::fromJson(*oauth, r.pathOf("oauth2Config"));
    // These arrays are required because toJson always writes them, even when they are empty.
    e.headers = r.requireArray<HTTPHeader>("headers", recordjson::reader<HTTPHeader>());
    e.jsonPathExtractions =
        r.requireArray<JSONPathExtraction>("jsonPathExtractions", recordjson::reader<JSONPathExtraction>());
    e.jsonPathColumns = r.optionalInt64("jsonPathColumns");
    e.defaultMenuBar = r.requireBool("defaultMenuBar");
    e.defaultMenuBarBackground = r.optionalString("defaultMenuBarBackground");
    e.defaultMenuBarTextColor = r.optionalString("defaultMenuBarTextColor");
    // Required here, unlike in JSONPathExtraction, where a missing key means no rules.
    e.displayRules = DisplayRule::listFromJson(r.require("displayRules"), r.pathOf("displayRules"));
    e.fileWatchPath = r.optionalString("fileWatchPath");
    // Optional, but when the key is present its value must name one of the four parsing modes.
    if (const Json *mode = r.find("fileWatchParsingMode"))
        e.fileWatchParsingMode = fileWatchParsingModeFromJson(*mode, r.pathOf("fileWatchParsingMode"));
    e.fileWatchJsonPath = r.optionalString("fileWatchJsonPath");
    e.fileWatchLineLimit = r.optionalInt64("fileWatchLineLimit");
    // Required. The struct default of true applies only to a record built in code, never to one
    // read from JSON.
    e.cloudSyncEnabled = r.requireBool("cloudSyncEnabled");
    return e;
}

std::vector<ExportableCardConfig> ExportableCardConfig::listFromJson(const Json &array,
                                                                     const std::string &path)
{
    // Each element is read with the same strict rules as fromJson.
    return json::ObjectReader::readArray<ExportableCardConfig>(array, path,
                                                               recordjson::reader<ExportableCardConfig>());
}

Json toJson(const ExportableCardConfig &e)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    out["id"] = recordjson::writeUuid(e.id);
    out["name"] = e.name;
    out["url"] = e.url;
    out["refreshInterval"] = e.refreshInterval;
    out["source"] = toJson(e.source);
    out["authType"] = toJson(e.authType);
    putIfPresent(out, "basicUsername", e.basicUsername);
    putIfPresent(out, "basicPassword", e.basicPassword);
    putIfPresent(out, "bearerToken", e.bearerToken);
    // viaToJson codes the nested config through its own toJson, and only when it is set.
    putIfPresent(out, "oauth2Config", e.oauth2Config, json::viaToJson);
    out["headers"] = recordjson::writeList(e.headers);
    out["jsonPathExtractions"] = recordjson::writeList(e.jsonPathExtractions);
    putIfPresent(out, "jsonPathColumns", e.jsonPathColumns);
    out["defaultMenuBar"] = e.defaultMenuBar;
    putIfPresent(out, "defaultMenuBarBackground", e.defaultMenuBarBackground);
    putIfPresent(out, "defaultMenuBarTextColor", e.defaultMenuBarTextColor);
    // Always written, even when empty, because fromJson requires the key.
    out["displayRules"] = toJson(e.displayRules);
    putIfPresent(out, "fileWatchPath", e.fileWatchPath);
    putIfPresent(out, "fileWatchParsingMode", e.fileWatchParsingMode, json::viaToJson);
    putIfPresent(out, "fileWatchJsonPath", e.fileWatchJsonPath);
    putIfPresent(out, "fileWatchLineLimit", e.fileWatchLineLimit);
    out["cloudSyncEnabled"] = e.cloudSyncEnabled;
    return out;
}

} // namespace quillpane
