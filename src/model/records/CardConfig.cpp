/*
 * Reads and writes a card's full configuration as JSON. fromJson accepts current keys and older
 * layouts: a single jsonPath becomes one extraction, and file-watch settings nested under
 * source.fileWatch are picked up by readFileWatch. toJson writes only the settings that belong to
 * the card's source kind (push, script pull or file pull) and writes flags such as hidden only
 * when they are true. It never writes the basic or bearer secrets it reads.
 */
#include "model/records/CardConfig.h"

#include "model/Base64.h"
#include "model/records/RecordJson.h"

namespace quillpane {

namespace {

// A non-string fails inside asString; a string that is not valid Base64 fails here with the same
// path.
std::vector<std::uint8_t> readBytes(const Json &value, const std::string &path)
{
    auto bytes = base64::decode(json::asString(value, path));
    if (!bytes)
        json::fail(path, "encountered Data is not valid Base64");
    return std::move(*bytes);
}

// The five file-watch settings, read from either the current top-level keys or the older
// object nested under "source".fileWatch (whose keys differ). Any current key counts, not only
// the path: a file card saved before its file was chosen writes the others without it.
void readFileWatch(const json::ObjectReader &r, CardConfig &c)
{
    // from, together with the four key names, picks where the settings are read; both switch to
    // the legacy object below.
    const json::ObjectReader *from = &r;
    const char *bookmarkKey = "fileWatchBookmarkData";
    const char *modeKey = "fileWatchParsingMode";
    const char *jsonPathKey = "fileWatchJsonPath";
    const char *lineLimitKey = "fileWatchLineLimit";
    // legacy is declared in the function's scope so that from still points at a live reader after
    // the else branch ends.
    std::optional<json::ObjectReader> legacy;
    // Any one of the five current keys selects the current layout, so a card with only a parsing
    // mode still ignores source.fileWatch.
    if (r.has("fileWatchPath") || r.has(bookmarkKey) || r.has(modeKey) || r.has(jsonPathKey) ||
        r.has(lineLimitKey)) {
        c.fileWatchPath = r.optionalString("fileWatchPath");
    } else {
        const Json *source = r.find("source");
        // A missing or non-object source leaves every file-watch field unset, without failing.
        if (!source || !source->is_object())
            return;
        // A temporary reader over source only looks up fileWatch; finding it is what selects the
        // legacy layout.
        const Json *nested = json::ObjectReader(*source, r.pathOf("source")).find("fileWatch");
        if (!nested)
            return;
        // Errors inside the legacy object carry a path that runs through source and fileWatch.
        legacy.emplace(*nested, json::childPath(r.pathOf("source"), "fileWatch"));
        from = &*legacy;
        // The legacy key for the path is filePath, and the other four keys lose their fileWatch
        // prefix.
        c.fileWatchPath = legacy->optionalString("filePath");
        bookmarkKey = "bookmarkData";
        modeKey = "parsingMode";
        jsonPathKey = "jsonPath";
        lineLimitKey = "lineLimit";
    }
    // Bookmark bytes are stored as Base64 text and are decoded here.
    if (const Json *bytes = from->find(bookmarkKey))
        c.fileWatchBookmarkData = readBytes(*bytes, from->pathOf(bookmarkKey));
    if (const Json *mode = from->find(modeKey))
        c.fileWatchParsingMode = fileWatchParsingModeFromJson(*mode, from->pathOf(modeKey));
    c.fileWatchJsonPath = from->optionalString(jsonPathKey);
    c.fileWatchLineLimit = from->optionalInt64(lineLimitKey);
}

} // namespace

CardConfig CardConfig::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardConfig c;
    // The id must be valid UUID text, read through recordjson.
    c.id = recordjson::readUuid(r.require("id"), r.pathOf("id"));
    c.name = r.requireString("name");
    // A missing url becomes an empty string, and url is always written, so a round trip gives ""
    // rather than an absent key.
    c.url = r.optionalString("url").value_or(std::string());
    c.refreshInterval = r.requireDouble("refreshInterval");
    if (const Json *source = r.find("source"))
        c.source = CardSource::fromJson(*source, r.pathOf("source"));
    c.authType = authTypeFromJson(r.require("authType"), r.pathOf("authType"));
    c.basicUsername = r.optionalString("basicUsername");
    c.basicPassword = r.optionalString("basicPassword");
    c.bearerToken = r.optionalString("bearerToken");
    if (const Json *oauth = r.find("oauth2Config"))
        c.oauth2Config = OAuth2Config::fromJson(*oauth, r.pathOf("oauth2Config"));
    // When the key is absent, headers keeps whatever value CardConfig starts with.
    if (auto headers = r.optionalArray<HTTPHeader>("headers", recordjson::reader<HTTPHeader>()))
        c.headers = std::move(*headers);

    // jsonPathExtractions wins whenever it is present, even as an empty array, and the legacy
    // jsonPath is then ignored.
    if (auto extractions = r.optionalArray<JSONPathExtraction>("jsonPathExtractions",
                                                               recordjson::reader<JSONPathExtraction>())) {
        c.jsonPathExtractions = std::move(*extractions);
    } else {
        // Older records held one path; it becomes one extraction with a fresh identifier.
        auto legacyPath = r.optionalString("jsonPath");
        // An empty legacy path adds no extraction.
        if (legacyPath && !legacyPath->empty()) {
            JSONPathExtraction e;
            // The id is random, so reading the same legacy record twice gives extractions with
            // different ids.
            e.id = Uuid::random();
            e.path = *legacyPath;
            // The title falls back to the card's name read above: name "Weather" with no
            // displayTitle gives the title "Weather".
            e.title = r.optionalString("displayTitle").value_or(c.name);
            c.jsonPathExtractions.push_back(std::move(e));
        }
    }

    c.jsonPathColumns = r.optionalInt64("jsonPathColumns");
    c.defaultMenuBar = r.optionalBool("defaultMenuBar").value_or(false);
    c.defaultMenuBarBackground = r.optionalString("defaultMenuBarBackground");
    c.defaultMenuBarTextColor = r.optionalString("defaultMenuBarTextColor");
    if (const Json *rules = r.find("displayRules"))
        c.displayRules = DisplayRule::listFromJson(*rules, r.pathOf("displayRules"));
    // Runs after source has been read, and looks at both the top-level keys and source.fileWatch.
    readFileWatch(r, c);
    c.scriptPath = r.optionalString("scriptPath");
    c.scriptRefreshInterval = r.optionalDouble("scriptRefreshInterval");
    c.remoteCardId = r.optionalString("remoteCardId");
    // Unlike the other flags, cloudSyncEnabled defaults to true when absent.
    c.cloudSyncEnabled = r.optionalBool("cloudSyncEnabled").value_or(true);
    c.hidden = r.optionalBool("hidden").value_or(false);
    c.menuBarSuppressed = r.optionalBool("menuBarSuppressed").value_or(false);
    // Maps item titles to booleans; a non-boolean value fails the read with a path that names its
    // title.
    if (auto overrides = r.optionalObject("menuBarItemOverrides")) {
        const Json &object = overrides->object();
        for (auto it = object.begin(); it != object.end(); ++it)
            c.menuBarItemOverrides.insert_or_assign(it.key(),
                                                    json::asBool(it.value(), overrides->pathOf(it.key())));
    }
    c.showInNotch = r.optionalBool("showInNotch").value_or(false);
    if (const Json *auth = r.find("actionAuth"))
        c.actionAuth = ActionAuthConfig::fromJson(*auth, r.pathOf("actionAuth"));
    return c;
}

std::vector<CardConfig> CardConfig::listFromJson(const Json &array, const std::string &path)
{
    // Reads each element through CardConfig::fromJson with its own path.
    return json::ObjectReader::readArray<CardConfig>(array, path, recordjson::reader<CardConfig>());
}

Json toJson(const CardConfig &c)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    out["id"] = recordjson::writeUuid(c.id);
    out["name"] = c.name;
    out["url"] = c.url;
    out["refreshInterval"] = c.refreshInterval;
    // source and authType are always written, whatever their values.
    out["source"] = toJson(c.source);
    out["authType"] = toJson(c.authType);
    putIfPresent(out, "oauth2Config", c.oauth2Config, json::viaToJson);
    out["headers"] = recordjson::writeList(c.headers);
    out["jsonPathExtractions"] = recordjson::writeList(c.jsonPathExtractions);
    putIfPresent(out, "jsonPathColumns", c.jsonPathColumns);
    out["defaultMenuBar"] = c.defaultMenuBar;
    putIfPresent(out, "defaultMenuBarBackground", c.defaultMenuBarBackground);
    putIfPresent(out, "defaultMenuBarTextColor", c.defaultMenuBarTextColor);
    out["displayRules"] = toJson(c.displayRules);

    // Only the settings of the current source kind are written. A card switched from file pull to
    // push loses its file-watch settings on save, and a push card never writes scriptPath.
    if (c.source.isPush()) {
        putIfPresent(out, "remoteCardId", c.remoteCardId);
        // For push cards, cloudSyncEnabled is always written, even when true.
        out["cloudSyncEnabled"] = c.cloudSyncEnabled;
    } else if (c.source.isPull(PullMode::script)) {
        putIfPresent(out, "scriptPath", c.scriptPath);
        putIfPresent(out, "scriptRefreshInterval", c.scriptRefreshInterval);
    } else if (c.source.isPull(PullMode::file)) {
        // File-watch settings always use the top-level keys, so a record read from the legacy
        // source.fileWatch layout is written back in the current layout.
        putIfPresent(out, "fileWatchPath", c.fileWatchPath);
        // The bookmark bytes are written as Base64 text, which readBytes decodes on the next read.
        putIfPresent(out, "fileWatchBookmarkData", c.fileWatchBookmarkData,
                     [](const std::vector<std::uint8_t> &bytes) { return base64::encode(bytes); });
        putIfPresent(out, "fileWatchParsingMode", c.fileWatchParsingMode, json::viaToJson);
        putIfPresent(out, "fileWatchJsonPath", c.fileWatchJsonPath);
        putIfPresent(out, "fileWatchLineLimit", c.fileWatchLineLimit);
    }

    // These flags are written only when true; reading treats a missing key as false, so a round
    // trip keeps them.
    if (c.hidden)
        out["hidden"] = true;
    if (c.menuBarSuppressed)
        out["menuBarSuppressed"] = true;
    // An empty overrides map is left out; reading a missing key leaves the map empty, so both give
    // the same result.
    if (!c.menuBarItemOverrides.empty()) {
        Json overrides = Json::object();
        for (const auto &[title, shown] : c.menuBarItemOverrides)
            overrides[title] = shown;
        out["menuBarItemOverrides"] = std::move(overrides);
    }
    if (c.showInNotch)
        out["showInNotch"] = true;
    putIfPresent(out, "actionAuth", c.actionAuth, json::viaToJson);
    return out;
}

Json toJson(const std::vector<CardConfig> &configs)
{
    // Writes every config in order, with no bound on how many.
    return recordjson::writeList(configs);
}

} // namespace quillpane
