/*
 * Tests the stored card record CardConfig, and also the RefreshInterval presets and the Base64
 * codec used for bookmark data. minimal builds the smallest record that decodes, holding the four
 * required keys, and decode wraps CardConfig::fromJson. The tests then add, remove or break single
 * keys. The cases cover defaults for absent keys, strict type checks, secrets that are read but
 * never written, the single jsonPath key and nested fileWatch settings folded into the current
 * fields, and how the card's source decides which settings are written. Round trips are checked
 * both as equal values and as identical dumped bytes.
 */
#include "model/Base64.h"
#include "model/Json.h"
#include "model/records/CardConfig.h"
#include "model/records/RefreshInterval.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// Upper-case UUID text, so it matches what id.toString() returns and what the record writes.
const char *kId = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";

Json minimal()
{
    // refreshInterval is given as the integer 300 but is written back as 300.0, as the dump in the
    // first test expects.
    return Json { { "id", kId }, { "name", "Weather" }, { "refreshInterval", 300 }, { "authType", "None" } };
}

CardConfig decode(const Json &j)
{
    return CardConfig::fromJson(j);
}

} // namespace

TEST(CardConfig, MinimalRecordTakesTheDefaults)
{
    auto c = decode(minimal());
    EXPECT_EQ(c.id.toString(), kId);
    EXPECT_EQ(c.url, "");
    // With no source key, the card defaults to pulling over HTTP.
    EXPECT_EQ(c.source, CardSource::pull(PullMode::http));
    EXPECT_EQ(c.authType, AuthType::none);
    EXPECT_FALSE(c.basicUsername || c.basicPassword || c.bearerToken || c.oauth2Config || c.actionAuth);
    EXPECT_TRUE(c.headers.empty() && c.jsonPathExtractions.empty() && c.displayRules.empty());
    EXPECT_FALSE(c.fileWatchPath || c.fileWatchBookmarkData || c.fileWatchParsingMode || c.scriptPath ||
                 c.remoteCardId);
    // cloudSyncEnabled defaults to true, while every other flag defaults to false.
    EXPECT_TRUE(c.cloudSyncEnabled);
    EXPECT_FALSE(c.defaultMenuBar || c.hidden || c.menuBarSuppressed || c.showInNotch);
    EXPECT_TRUE(c.menuBarItemOverrides.empty());

    // The written record always has url, source, headers, jsonPathExtractions, defaultMenuBar and
    // displayRules, even when they are empty or false. refreshInterval is written as a double, and
    // cloudSyncEnabled and every absent optional are left out.
    EXPECT_EQ(
        json::dump(toJson(c)),
        std::string(R"({"id":")") + kId +
            R"(","name":"Weather","url":"","refreshInterval":300.0,"source":{"pull":{"mode":"http"}},)"
            R"("authType":"None","headers":[],"jsonPathExtractions":[],"defaultMenuBar":false,"displayRules":[]})");
    EXPECT_EQ(decode(toJson(c)), c);
}

TEST(CardConfig, RequiredKeysAndWrongTypesFail)
{
    // Each required key must fail both when it is removed and when it is null.
    for (const char *key : { "id", "name", "refreshInterval", "authType" }) {
        auto j = minimal();
        j.erase(key);
        EXPECT_THROW(decode(j), DecodeError) << key;
        j = minimal();
        j[key] = nullptr;
        EXPECT_THROW(decode(j), DecodeError) << key;
    }
    // Each entry breaks one key: a non-UUID id, authType in the wrong case, a number where a
    // string or bool is due, a fractional column count, an override map with a non-bool value, a
    // string source, a header without an id, an actionAuth without authType, and an OAuth2 config
    // spelled tokenUrl.
    std::pair<const char *, Json> bad[] = {
        { "id", "not-a-uuid" },
        { "authType", "none" },
        { "url", 5 },
        { "hidden", "true" },
        { "jsonPathColumns", 1.5 },
        { "menuBarItemOverrides", Json { { "CPU", 1 } } },
        { "source", "x" },
        { "headers", Json::array({ Json { { "key", "k" }, { "value", "v" } } }) }, // header without id
        { "fileWatchPath", 3 },
        { "actionAuth", Json::object() },
        { "oauth2Config", Json { { "tokenUrl", "u" }, { "clientId", "c" } } },
    };
    for (const auto &[key, value] : bad) {
        auto j = minimal();
        j[key] = value;
        EXPECT_THROW(decode(j), DecodeError) << key << " = " << json::dump(value);
    }
    // Bookmark data must be valid Base64; text that is not Base64 fails the whole record.
    auto j = minimal();
    j["fileWatchPath"] = "/f";
    j["fileWatchBookmarkData"] = "not base64!";
    EXPECT_THROW(decode(j), DecodeError);
}

TEST(CardConfig, CredentialsAreReadButNeverWritten)
{
    auto j = minimal();
    j["authType"] = "Basic Auth";
    j["basicUsername"] = "u";
    j["basicPassword"] = "p";
    j["bearerToken"] = "t";
    // actionAuth carries its own bearer token, so the leak check below also covers the nested
    // record.
    j["actionAuth"] = { { "authType", "Bearer Token" }, { "bearerToken", "secret" } };
    auto c = decode(j);
    EXPECT_EQ(c.basicPassword, "p");
    EXPECT_EQ(c.actionAuth->bearerToken, "secret");
    // The search runs over the whole dumped text, so neither the key names nor the secret values
    // may appear anywhere, nested records included.
    const std::string written = json::dump(toJson(c));
    for (const char *leak : { "basicUsername", "basicPassword", "bearerToken", "\"p\"", "secret" })
        EXPECT_EQ(written.find(leak), std::string::npos) << leak;
    // The nested action auth keeps only its authType when written.
    EXPECT_EQ(toJson(c)["actionAuth"], (Json { { "authType", "Bearer Token" } }));
}

TEST(CardConfig, OlderSinglePathBecomesOneExtraction)
{
    auto j = minimal();
    // A lone jsonPath string becomes one extraction that takes the card name as its title and has
    // no format.
    j["jsonPath"] = "$.temp";
    auto a = decode(j);
    ASSERT_EQ(a.jsonPathExtractions.size(), 1u);
    EXPECT_EQ(a.jsonPathExtractions[0].path, "$.temp");
    EXPECT_EQ(a.jsonPathExtractions[0].title, "Weather");
    EXPECT_EQ(a.jsonPathExtractions[0].format, ValueFormat::none);
    EXPECT_NE(decode(j).jsonPathExtractions[0].id, a.jsonPathExtractions[0].id); // fresh id each time
    const std::string written = json::dump(toJson(a));
    // The jsonPath key is not written back; the path now lives only in the extraction.
    EXPECT_EQ(written.find("\"jsonPath\""), std::string::npos);

    // A displayTitle, even an empty one, replaces the card name as the extraction title.
    j["displayTitle"] = "";
    EXPECT_EQ(decode(j).jsonPathExtractions.at(0).title, "");
    // An empty path gives no extraction at all.
    j["jsonPath"] = "";
    EXPECT_TRUE(decode(j).jsonPathExtractions.empty());
    j["jsonPath"] = "$.x";
    // When jsonPathExtractions is present, even as an empty array, it wins and jsonPath is
    // ignored.
    j["jsonPathExtractions"] = Json::array();
    EXPECT_TRUE(decode(j).jsonPathExtractions.empty());
}

TEST(CardConfig, OlderNestedFileWatchSettings)
{
    auto j = minimal();
    // The fileWatch settings arrive nested inside source rather than as top-level keys.
    j["source"] = json::parse(
        R"({"fileWatch":{"filePath":"/tmp/a.json","parsingMode":"jsonPath","jsonPath":"$.v","lineLimit":20}})");
    auto c = decode(j);
    // A fileWatch source reads as a file pull, and its filePath, parsingMode, jsonPath and
    // lineLimit fill the top-level fileWatch fields.
    EXPECT_EQ(c.source, CardSource::pull(PullMode::file));
    EXPECT_EQ(c.fileWatchPath, "/tmp/a.json");
    EXPECT_EQ(c.fileWatchParsingMode, FileWatchParsingMode::jsonPath);
    EXPECT_EQ(c.fileWatchJsonPath, "$.v");
    EXPECT_EQ(c.fileWatchLineLimit, 20);
    auto out = toJson(c);
    // Output uses the pull form and top-level keys only, and it decodes to an equal value.
    EXPECT_EQ(out["source"], json::parse(R"({"pull":{"mode":"file"}})"));
    EXPECT_EQ(out["fileWatchPath"], "/tmp/a.json");
    EXPECT_EQ(out["fileWatchLineLimit"], 20);
    EXPECT_EQ(decode(out), c);

    // fileWatch must be an object, so a boolean fails.
    j["source"] = json::parse(R"({"fileWatch":true})");
    EXPECT_THROW(decode(j), DecodeError);
    // An empty fileWatch object still selects file mode, with no path set.
    j["source"] = json::parse(R"({"fileWatch":{}})");
    EXPECT_FALSE(decode(j).fileWatchPath.has_value());
    EXPECT_EQ(decode(j).source, CardSource::pull(PullMode::file));

    // Top-level keys win; the nested object is then not read at all.
    j["source"] = json::parse(R"({"fileWatch":{"filePath":"/old","lineLimit":"bad"}})");
    j["fileWatchPath"] = "/new";
    c = decode(j);
    EXPECT_EQ(c.fileWatchPath, "/new");
    // Reading "bad" as a line limit would throw, so decoding cleanly shows the nested object was
    // skipped once a top-level fileWatch key was present.
    EXPECT_FALSE(c.fileWatchLineLimit.has_value());
}

TEST(CardConfig, SourceDecidesWhichSettingsAreWritten)
{
    // A file card with script, remote and sync settings set, to see which of them are written.
    CardConfig file = decode(minimal());
    file.source = CardSource::pull(PullMode::file);
    file.fileWatchBookmarkData = std::vector<std::uint8_t> { 0, 1, 0xfe, 0xff };
    file.scriptPath = "/s.sh";
    file.remoteCardId = "r";
    file.cloudSyncEnabled = false;
    auto out = toJson(file);
    // The bytes 0, 1, 0xfe and 0xff are written as the Base64 text AAH+/w==.
    EXPECT_EQ(out["fileWatchBookmarkData"], "AAH+/w==");
    // Script path, remote card id and the cloud sync flag do not belong to a file card and are not
    // written.
    EXPECT_FALSE(out.contains("scriptPath") || out.contains("remoteCardId") ||
                 out.contains("cloudSyncEnabled"));
    auto back = decode(out);
    // Read back without a fileWatchPath too: a file card saved before its file is chosen keeps them.
    EXPECT_EQ(back.fileWatchBookmarkData, file.fileWatchBookmarkData);
    EXPECT_FALSE(back.scriptPath || back.remoteCardId);
    // Because cloudSyncEnabled was not written, it reads back as its default of true.
    EXPECT_TRUE(back.cloudSyncEnabled);

    CardConfig push = decode(minimal());
    // A push card keeps a false cloudSyncEnabled and its remoteCardId through a round trip, but
    // scriptRefreshInterval is not written.
    push.source = CardSource::push("deploys");
    push.cloudSyncEnabled = false;
    push.remoteCardId = "r";
    push.scriptRefreshInterval = 5;
    EXPECT_EQ(decode(toJson(push)).cloudSyncEnabled, false);
    EXPECT_EQ(decode(toJson(push)).remoteCardId, "r");
    EXPECT_FALSE(toJson(push).contains("scriptRefreshInterval"));

    // A script card keeps both scriptPath and scriptRefreshInterval, so its round trip is equal.
    CardConfig script = decode(minimal());
    script.source = CardSource::pull(PullMode::script);
    script.scriptPath = "/s.sh";
    script.scriptRefreshInterval = 30;
    EXPECT_EQ(decode(toJson(script)), script);
}

TEST(CardConfig, FullRecordRoundTripsWithDeterministicBytes)
{
    // Every key is set, including a refreshInterval of 60.5 that is not a whole number and an
    // override map whose keys are out of order.
    auto j = json::parse(std::string(R"({"id":")") + kId +
                         R"(","name":"N","url":"https://x","refreshInterval":60.5,
        "source":{"pull":{"mode":"file"}},"authType":"OAuth2","oauth2Config":{"tokenURL":"t","clientId":"c"},
        "headers":[{"id":"6FA459EA-EE8A-3CA4-894E-DB77E160355E","key":"X","value":"1"}],
        "jsonPathExtractions":[{"id":"6FA459EA-EE8A-3CA4-894E-DB77E160355E","path":"$.a","title":"A","format":"percent",
                                "menuBar":true,"displayRules":[]}],
        "jsonPathColumns":2,"defaultMenuBar":true,"defaultMenuBarBackground":"red","defaultMenuBarTextColor":"white",
        "displayRules":[],"fileWatchPath":"/f","fileWatchBookmarkData":"Ym9va21hcms=","fileWatchParsingMode":"items",
        "fileWatchJsonPath":"$","fileWatchLineLimit":5,"hidden":true,"menuBarSuppressed":true,
        "menuBarItemOverrides":{"b":false,"a":true},"showInNotch":true,"actionAuth":{"authType":"None"}})");
    auto c = decode(j);
    // The bookmark text decodes to the eight bytes of "bookmark".
    EXPECT_EQ(std::string(c.fileWatchBookmarkData->begin(), c.fileWatchBookmarkData->end()), "bookmark");
    auto out = toJson(c);
    EXPECT_EQ(decode(out), c);
    // The output has as many keys as the input, so no key of the full record is dropped.
    EXPECT_EQ(out.size(), j.size());
    // Override entries are written sorted by key, so b before a becomes a before b.
    EXPECT_EQ(json::dump(out["menuBarItemOverrides"]), R"({"a":true,"b":false})");
    // A second write of the decoded output is identical to the first, byte for byte.
    EXPECT_EQ(json::dump(toJson(decode(out))), json::dump(out));

    auto other = c;
    // Equality also covers the values in the override map.
    other.menuBarItemOverrides["a"] = false;
    EXPECT_NE(other, c);
}

TEST(CardConfig, ListFailsWhenOneElementFails)
{
    auto list = Json::array({ minimal(), minimal() });
    EXPECT_EQ(CardConfig::listFromJson(list).size(), 2u);
    list[1].erase("name");
    // A single bad element fails the whole list rather than being skipped.
    EXPECT_THROW(CardConfig::listFromJson(list, "cardConfigs"), DecodeError);
}

TEST(RefreshInterval, PresetsAndClosest)
{
    struct Case
    {
        double seconds;
        RefreshInterval expected;
    } cases[] = {
        { 0, RefreshInterval::thirtySeconds },
        { -5, RefreshInterval::thirtySeconds },
        { 45, RefreshInterval::thirtySeconds },
        { 46, RefreshInterval::oneMinute },
        { 180, RefreshInterval::oneMinute },
        { 600, RefreshInterval::fiveMinutes },
        { 2700, RefreshInterval::thirtyMinutes },
        { 100000, RefreshInterval::twentyFourHours },
        { std::nan(""), RefreshInterval::thirtySeconds },
    };
    // The nearest preset wins, and ties go to the shorter one: 45 is 15 from both 30 and 60 and
    // gives thirty seconds, and 180 is 120 from both 60 and 300 and gives one minute. Zero,
    // negative values and NaN fall back to thirty seconds, and values past the largest preset give
    // twenty-four hours.
    for (const auto &c : cases)
        EXPECT_EQ(closestRefreshInterval(c.seconds), c.expected) << c.seconds;

    // Only exact preset values match; 90 and 30.5 lie between presets and give no value.
    EXPECT_FALSE(refreshIntervalFromSeconds(90).has_value());
    EXPECT_FALSE(refreshIntervalFromSeconds(30.5).has_value());
    EXPECT_EQ(refreshIntervalFromSeconds(3600), RefreshInterval::oneHour);
    EXPECT_EQ(shortName(RefreshInterval::twelveHours), "12h");
    EXPECT_EQ(displayName(RefreshInterval::oneMinute), "1 minute");
    EXPECT_EQ(allRefreshIntervals().size(), 10u);
    // The JSON reader takes only exact preset values and throws DecodeError otherwise, with no
    // rounding to the closest preset.
    EXPECT_EQ(refreshIntervalFromJson(json::parse("900")), RefreshInterval::fifteenMinutes);
    EXPECT_THROW(refreshIntervalFromJson(json::parse("90")), DecodeError);
}

TEST(Base64, StandardAlphabetWithPadding)
{
    struct Case
    {
        const char *bytes;
        const char *text;
    } cases[] = { { "", "" },        { "f", "Zg==" },        { "fo", "Zm8=" },
                  { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "\xfb\xff", "+/8=" } };
    for (const auto &c : cases) {
        EXPECT_EQ(base64::encode(std::string_view(c.bytes)), c.text);
        auto decoded = base64::decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
    }
    // Decoding rejects missing or short padding, too much padding, a trailing newline, the
    // URL-safe - and _, padding at the front, and padding followed by more data.
    for (const char *bad : { "Zg", "Zg=", "Z===", "Zm9v\n", "Zm-v", "Zm_v", "=Zm9", "Zg==Zg==" })
        EXPECT_FALSE(base64::decode(bad).has_value()) << bad;
}
