/*
 * Tests exporting a card configuration to JSON and reading it back, both alone through
 * ExportableCardConfig and in a list through the CardExport file wrapper. Each test starts from
 * fullCard, a CardConfig with every field set. toJson writes the exportable form,
 * ExportableCardConfig::fromJson reads it strictly, and toCardConfig turns it back into a card
 * with a new id. The tests pin which fields are written: credentials only when asked for and held,
 * machine-bound fields never. They also pin which missing, null or wrongly typed keys raise
 * DecodeError. CardExport adds a version, a whole-second UTC export date and an
 * includesCredentials flag around the cards.
 */
#include "model/Json.h"
#include "model/records/CardExport.h"
#include "model/records/ExportableCardConfig.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

// Two different ids: kId is the card's own, kOtherId is used for the nested header and extraction
// entries, so a check on "id" can only match the card's.
const char *kId = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
const char *kOtherId = "6FA459EA-EE8A-3CA4-894E-DB77E160355E";

// A card with every field set, machine-bound ones included.
CardConfig fullCard()
{
    // The JSON sets every field the parser accepts. The credentials, script fields, remote id and
    // action password are assigned after parsing, so the export tests have values there to keep or
    // drop.
    auto c = CardConfig::fromJson(json::parse(std::string(R"({"id":")") + kId +
                                              R"(","name":"Build","url":"https://ci",
        "refreshInterval":60,"source":{"pull":{"mode":"file"}},"authType":"Basic Auth",
        "oauth2Config":{"tokenURL":"https://t","clientId":"cid","scopes":"read","audience":"aud"},
        "headers":[{"id":")" + kOtherId + R"(","key":"X-Api-Key","value":"s3cret"}],
        "jsonPathExtractions":[{"id":")" + kOtherId +
                                              R"(","path":"$.a","title":"A","format":"percent",
                                "menuBar":true,"displayRules":[]}],
        "jsonPathColumns":2,"defaultMenuBar":true,"defaultMenuBarBackground":"red","defaultMenuBarTextColor":"white",
        "displayRules":[],"fileWatchPath":"/f","fileWatchBookmarkData":"Ym9va21hcms=","fileWatchParsingMode":"items",
        "fileWatchJsonPath":"$","fileWatchLineLimit":5,"cloudSyncEnabled":false,"hidden":true,
        "menuBarSuppressed":true,"menuBarItemOverrides":{"a":true},"showInNotch":true,
        "actionAuth":{"authType":"None"}})"));
    c.basicUsername = "ann";
    c.basicPassword = "pw";
    c.bearerToken = "tok";
    c.scriptPath = "/s.sh";
    c.scriptRefreshInterval = 30;
    c.remoteCardId = "remote";
    // Puts a password inside the parsed actionAuth, so the whole actionAuth object holds a
    // credential that the export must still leave out.
    c.actionAuth->basicPassword = "action-pw";
    return c;
}

// Returns true as soon as one listed key is present. An empty list gives false. The tests use it
// to check that a whole group of keys is absent.
bool hasAny(const Json &j, std::initializer_list<const char *> keys)
{
    for (const char *k : keys)
        if (j.contains(k))
            return true;
    return false;
}

} // namespace

// The three cases give written = include && configHoldsThem. Nothing is written unless asked for,
// and asking writes nothing when the card holds no credentials, since only present values are
// written.
TEST(ExportableCardConfig, CredentialsTravelOnlyWhenAsked)
{
    struct Case
    {
        bool include;
        bool configHoldsThem;
        bool written;
    };
    for (const Case c :
         { Case { false, true, false }, Case { true, true, true }, Case { true, false, false } }) {
        auto card = fullCard();
        if (!c.configHoldsThem)
            card.basicUsername = card.basicPassword = card.bearerToken = std::nullopt;
        const ExportableCardConfig e(card, c.include);
        const Json j = toJson(e);
        SCOPED_TRACE(testing::Message() << "include=" << c.include << " holds=" << c.configHoldsThem);
        EXPECT_EQ(j.at("authType"), "Basic Auth");
        // The header goes either way; its credential only with the others.
        EXPECT_EQ(j.at("headers").at(0).at("key"), "X-Api-Key");
        // The header entry and its key are always written, but its value is blanked to "" unless
        // credentials are included.
        EXPECT_EQ(j.at("headers").at(0).at("value"), c.include ? "s3cret" : "");
        EXPECT_EQ(hasAny(j, { "basicUsername", "basicPassword", "bearerToken" }), c.written);
        // oauth2Config holds no secret here, so it is written unchanged in every case, with its
        // key order kept in the dumped text.
        EXPECT_EQ(json::dump(j.at("oauth2Config")),
                  R"({"tokenURL":"https://t","clientId":"cid","scopes":"read","audience":"aud"})");
        EXPECT_NE(json::dump(j).find(R"("fileWatchPath":"/f")"), std::string::npos);

        // After a round trip the auth type is still basic either way. The password and token come
        // back only when they were written.
        const auto imported = ExportableCardConfig::fromJson(j).toCardConfig();
        EXPECT_EQ(imported.authType, AuthType::basic);
        EXPECT_EQ(imported.basicPassword, c.written ? std::optional<std::string>("pw") : std::nullopt);
        EXPECT_EQ(imported.bearerToken, c.written ? std::optional<std::string>("tok") : std::nullopt);
    }
}

TEST(ExportableCardConfig, ImportedCardIsNewAndLeavesTheMachineBoundFieldsBehind)
{
    const auto card = fullCard();
    const ExportableCardConfig e(card, true);
    const Json j = toJson(e);
    // The export keeps the card's id. Only import replaces it.
    EXPECT_EQ(j.at("id"), kId);
    EXPECT_FALSE(
        hasAny(j,
               { "fileWatchBookmarkData", "scriptPath", "scriptRefreshInterval", "remoteCardId", "hidden",
                 "menuBarSuppressed", "menuBarItemOverrides", "showInNotch", "actionAuth" }));

    const auto imported = ExportableCardConfig::fromJson(j).toCardConfig();
    // Each toCardConfig call mints a fresh id: it differs from the source card's and from the id
    // of an earlier import of the same JSON.
    EXPECT_NE(imported.id, card.id);
    EXPECT_NE(imported.id, ExportableCardConfig::fromJson(j).toCardConfig().id);

    // Apart from the identifier and the machine-bound fields, the card is the same.
    auto expected = card;
    // The expected card is the source with everything export leaves behind reset: optional fields
    // emptied, the three flags set to false, overrides cleared. Whole-card equality then proves
    // that every other field, credentials included, survives.
    expected.id = imported.id;
    expected.fileWatchBookmarkData.reset();
    expected.scriptPath.reset();
    expected.scriptRefreshInterval.reset();
    expected.remoteCardId.reset();
    expected.hidden = expected.menuBarSuppressed = expected.showInNotch = false;
    expected.menuBarItemOverrides.clear();
    expected.actionAuth.reset();
    EXPECT_EQ(imported, expected);
    EXPECT_FALSE(imported.cloudSyncEnabled); // copied as it was
}

// Exporting a card with a script source still writes the file-watch fields, because they are
// present on the card, while scriptPath stays out as a machine-bound field.
TEST(ExportableCardConfig, ScriptCardWritesItsFileWatchFieldsTooAndRoundTrips)
{
    auto card = fullCard();
    card.source = CardSource::pull(PullMode::script);
    const ExportableCardConfig e(card, false);
    const Json j = toJson(e);
    // Present fields are written whatever the kind of source.
    EXPECT_TRUE(j.contains("fileWatchLineLimit"));
    EXPECT_FALSE(j.contains("scriptPath"));
    // The read-back value equals the exported one, and writing it again gives the same text, so a
    // second export is stable.
    EXPECT_EQ(ExportableCardConfig::fromJson(j), e);
    EXPECT_EQ(json::dump(toJson(ExportableCardConfig::fromJson(j))), json::dump(j));
}

TEST(ExportableCardConfig, StricterThanTheStoredDefinition)
{
    const Json good = toJson(ExportableCardConfig(fullCard(), true));
    // The unchanged export must read, so each throw below comes from the one change made to the
    // copy.
    ASSERT_NO_THROW(ExportableCardConfig::fromJson(good));

    // Each of these keys is required. Removing it throws, and so does putting it back with a null
    // value, so null never stands in for a required key.
    for (const char *key : { "id", "name", "url", "refreshInterval", "source", "authType", "headers",
                             "jsonPathExtractions", "defaultMenuBar", "displayRules", "cloudSyncEnabled" }) {
        auto j = good;
        j.erase(key);
        EXPECT_THROW(ExportableCardConfig::fromJson(j), DecodeError) << key;
        j[key] = nullptr;
        EXPECT_THROW(ExportableCardConfig::fromJson(j), DecodeError) << key;
    }

    // The older single path does not stand in for the extractions.
    auto legacy = good;
    legacy.erase("jsonPathExtractions");
    // The older single jsonPath and displayTitle pair is not accepted in place of
    // jsonPathExtractions.
    legacy["jsonPath"] = "$.a";
    legacy["displayTitle"] = "A";
    EXPECT_THROW(ExportableCardConfig::fromJson(legacy), DecodeError);

    // File-watch settings nested in the source are not read.
    auto nested = good;
    for (const char *key :
         { "fileWatchPath", "fileWatchParsingMode", "fileWatchJsonPath", "fileWatchLineLimit" })
        nested.erase(key);
    // The top-level file-watch keys are removed and a path is given only inside source. Reading
    // still succeeds, but fileWatchPath stays empty because only the top-level keys are read.
    nested["source"] = json::parse(R"({"pull":{"mode":"file"},"fileWatch":{"filePath":"/old"}})");
    auto read = ExportableCardConfig::fromJson(nested);
    EXPECT_FALSE(read.fileWatchPath);

    // Each pair gives one key a value of the wrong JSON type or an unaccepted value: a non-UUID
    // id, a number as text, a fractional column count, an unknown parsing mode, a boolean as text.
    // Each one throws.
    std::pair<const char *, Json> wrongTypes[] = {
        { "id", "card-1" },         { "refreshInterval", "60" },       { "basicUsername", 1 },
        { "jsonPathColumns", 1.5 }, { "fileWatchParsingMode", "csv" }, { "defaultMenuBar", "true" },
    };
    for (const auto &[key, value] : wrongTypes) {
        auto j = good;
        j[key] = value;
        EXPECT_THROW(ExportableCardConfig::fromJson(j), DecodeError) << key;
    }

    // Optional keys given as null read as absent and are written back absent.
    auto nulls = good;
    // Null in an optional key reads as absent, and on writing the key is left out rather than
    // written as null.
    for (const char *key : { "basicUsername", "oauth2Config", "jsonPathColumns", "defaultMenuBarBackground",
                             "fileWatchPath", "fileWatchParsingMode", "fileWatchLineLimit" })
        nulls[key] = nullptr;
    const Json written = toJson(ExportableCardConfig::fromJson(nulls));
    EXPECT_FALSE(hasAny(written,
                        { "basicUsername", "oauth2Config", "jsonPathColumns", "defaultMenuBarBackground",
                          "fileWatchPath", "fileWatchParsingMode", "fileWatchLineLimit" }));
}

TEST(CardExport, FileRoundTripsWithAWholeSecondUtcDate)
{
    CardExport file;
    // The 750 ms part cannot survive, because the date is written in whole seconds.
    file.exportDate = sys_days(year(2024) / 3 / 5) + hours(7) + minutes(8) + seconds(9) + milliseconds(750);
    file.includesCredentials = true;
    auto card = fullCard();
    card.basicUsername = card.basicPassword = card.bearerToken = std::nullopt;
    file.cards = { ExportableCardConfig(card, true), ExportableCardConfig(card, false) };

    // includesCredentials is taken from the file field, not from the cards, and each card is
    // written as its own ExportableCardConfig.
    const Json j = toJson(file);
    EXPECT_EQ(j.at("version"), 1);
    EXPECT_EQ(j.at("exportDate"), "2024-03-05T07:08:09Z");
    EXPECT_EQ(j.at("includesCredentials"), true); // even though no card holds credentials
    EXPECT_EQ(j.at("cards").size(), 2u);

    const auto back = CardExport::fromJson(j);
    // The read-back date is the original truncated to the second, 07:08:09.750 becoming 07:08:09.
    // Writing it again then gives the same text.
    EXPECT_EQ(back.exportDate, sys_days(year(2024) / 3 / 5) + hours(7) + minutes(8) + seconds(9));
    EXPECT_EQ(back.cards, file.cards);
    EXPECT_EQ(json::dump(toJson(back)), json::dump(j));
}

TEST(CardExport, ReadingRules)
{
    const std::string card = json::dump(toJson(ExportableCardConfig(fullCard(), false)));
    // Wraps the given field text in braces so each case builds a whole file object from fragments.
    auto file = [&](const std::string &fields) {
        return json::parse("{" + fields + "}");
    };
    const std::string base =
        R"("version":1,"exportDate":"2024-03-05T07:08:09Z","includesCredentials":false,)";

    // An empty cards array is accepted.
    EXPECT_TRUE(CardExport::fromJson(file(base + R"("cards":[])")).cards.empty());
    // A version other than 1 is still read, and an offset date is converted to UTC: 09:08:09+02:00
    // reads as 07:08:09Z.
    EXPECT_EQ(CardExport::fromJson(file(R"("version":2,"exportDate":"2024-03-05T09:08:09+02:00",)"
                                        R"("includesCredentials":false,"cards":[)" +
                                        card + "]"))
                  .exportDate,
              sys_days(year(2024) / 3 / 5) + hours(7) + minutes(8) + seconds(9));

    auto noRules = json::parse(card);
    noRules.erase("displayRules");
    for (
        const Json &bad : {
            // Rejected in turn: missing includesCredentials, missing version, null cards,
            // fractional version, date without time, fractional seconds, a numeric date, and a
            // card lacking displayRules. One bad card fails the whole file.
            file(R"("version":1,"exportDate":"2024-03-05T07:08:09Z","cards":[])"),
            file(R"("exportDate":"2024-03-05T07:08:09Z","includesCredentials":false,"cards":[])"),
            file(base + R"("cards":null)"),
            file(
                R"("version":1.5,"exportDate":"2024-03-05T07:08:09Z","includesCredentials":false,"cards":[])"),
            file(R"("version":1,"exportDate":"2024-03-05","includesCredentials":false,"cards":[])"),
            file(
                R"("version":1,"exportDate":"2024-03-05T07:08:09.5Z","includesCredentials":false,"cards":[])"),
            file(R"("version":1,"exportDate":735000000,"includesCredentials":false,"cards":[])"),
            file(base + R"("cards":[)" + card + "," + json::dump(noRules) + "]"),
        })
        EXPECT_THROW(CardExport::fromJson(bad), DecodeError) << json::dump(bad);
}
