/*
 * Checks how push JSON becomes card data along two paths. In the first, a single PushItem is
 * converted with toCardData. In the second, a whole PushData is converted with toCardItems, which
 * turns each "items" entry into a card or, with no items, builds one card from the bare "value".
 * The helpers parse the text and run one of these conversions, and table-driven cases compare each
 * result's JSON form with the expected JSON by structure. Timer cases read either the wall clock,
 * checked against a time window, or a FakeClock passed to the conversion, checked exactly.
 */
#include "fakes/FakeClock.h"
#include "model/CardData.h"
#include "model/Json.h"
#include "model/Uuid.h"
#include "model/records/PushData.h"
#include "model/records/PushItem.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quillpane;

namespace {

// Parses one item and converts it with the caller's menu bar, background and text color defaults;
// the test of defaults below shows they fill only fields the item leaves out.
CardData item(const std::string &text, bool defaultMenuBar = false,
              const std::optional<std::string> &background = std::nullopt,
              const std::optional<std::string> &textColor = std::nullopt)
{
    return PushItem::fromJson(json::parse(text)).toCardData(defaultMenuBar, background, textColor);
}

// The value is spliced in raw, so it must already be valid JSON. The type goes between quotes
// unescaped, so a quote or backslash in it would break the text.
CardData itemOf(const std::string &type, const std::string &valueJson)
{
    return item(R"({"type":")" + type + R"(","value":)" + valueJson + "}");
}

// Passes no background or color defaults; the result holds one card per item, a single card for a
// bare value, or none.
std::vector<CardData> items(const std::string &text, bool defaultMenuBar = false)
{
    return PushData::fromJson(json::parse(text)).toCardItems(defaultMenuBar, std::nullopt, std::nullopt);
}

// Sends the same type and value through the bare-value path of PushData, so results can be set
// beside itemOf. It records a failure unless exactly one card comes out, and returns a default
// CardData when none do, so later checks fail instead of reading an empty vector.
CardData single(const std::string &type, const std::string &valueJson)
{
    auto out = items(R"({"type":")" + type + R"(","value":)" + valueJson + "}");
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? CardData {} : out.front();
}

::testing::AssertionResult sameJson(const Json &actual, const std::string &expected)
{
    // Both sides are reparsed before comparing, so key order and spacing don't matter: "[1, 2.5]"
    // matches a dump of "[1,2.5]".
    if (nlohmann::json::parse(json::dump(actual)) == nlohmann::json::parse(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << json::dump(actual) << " != " << expected;
}

double now()
{
    using namespace std::chrono;
    // Wall-clock seconds since the epoch, with the fraction kept, used to bracket a conversion
    // that reads the clock itself.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// One row of the kind table: the type string and value JSON as sent, the kind the card must get,
// and its payload's expected JSON.
struct ValueCase
{
    const char *type;
    const char *value;
    CardValueType kind;
    const char *expected; // the payload's JSON form
};

} // namespace

// The item conversion, kind by kind: shapes each kind accepts and what the others give.
TEST(PushItemConversion, ReadsEachKindsValueShapes)
{
    using T = CardValueType;
    // The rows pin down several rules. A type that isn't a known kind spelled exactly ("string",
    // "Number", "") gives text, which renders scalars as strings. Numeric slots give 0 for a
    // string and never parse it. A wrong-typed entry is either dropped (array numbers, sparkline
    // points, a marker with a text lat) or empties the whole list (a list holding 1, markers
    // holding 3). Unknown fields vanish, and some are renamed, for example "name" to "label",
    // "link" to "url", "OK" to "up" and "idle" to "away".
    const ValueCase cases[] = {
        { "string", "42", T::text, R"("42")" },
        { "Number", "42", T::text, R"("42")" },
        { "", "true", T::text, R"("true")" },
        { "text", "2.5", T::text, R"("2.5")" },
        { "text", "\"hi\"", T::text, R"("hi")" },
        { "number", "\"42\"", T::number, "0" },
        { "number", "3", T::number, "3" },
        { "number", "2.5", T::number, "2.5" },
        { "array", R"([1, 2.5, "x", true])", T::array, "[1, 2.5]" },
        { "array", "7", T::array, "[]" },
        { "progress", "1.5", T::progress, "1.5" },
        { "progress", "2", T::progress, "2" },
        { "image", "\"https://x/a.png\"", T::image, R"("https://x/a.png")" },
        { "image", "5", T::image, R"("")" },
        { "message", R"({"text":"hello"})", T::message, R"("hello")" },
        { "message", R"({"body":"hello"})", T::message, R"("")" },
        { "message", "12", T::message, R"("12")" },
        { "map", R"({"markers":[{"lat":52.52,"lng":13.4}]})", T::map,
          R"({"markers":[{"lat":52.52,"lng":13.4}]})" },
        { "map", R"([{"lat":52.5,"lng":13.5,"label":"B"},{"lat":"x","lng":1.5}])", T::map,
          R"({"markers":[{"lat":52.5,"lng":13.5,"label":"B"}]})" },
        { "map", R"({"markers":[{"lat":1.5,"lng":1.5}, 3]})", T::map, R"({"markers":[]})" },
        { "gauge", R"({"current":40,"max":80})", T::gauge, R"({"value":40,"max":80})" },
        { "gauge", R"({"value":2.5,"current":2})", T::gauge, R"({"value":2.5})" },
        { "gauge", R"({"value":2,"current":2.5})", T::gauge, R"({"value":2.5})" },
        { "gauge", R"({"value":"5","min":-1,"unit":"%"})", T::gauge, R"({"value":0,"min":-1,"unit":"%"})" },
        { "gauge", "7", T::gauge, R"({"value":7})" },
        { "gauge", "\"7\"", T::gauge, R"({"value":0})" },
        { "link", R"({"url":"u","label":"l"})", T::link, R"({"url":"u","label":"l"})" },
        { "link", "\"u\"", T::link, R"({"url":"u"})" },
        { "link", "[1]", T::link, R"({"url":""})" },
        { "list", R"(["a","b"])", T::list, R"([{"text":"a"},{"text":"b"}])" },
        { "list", R"(["a",1])", T::list, "[]" },
        { "list", R"([{"text":"a","link":"L"}])", T::list, R"([{"text":"a","url":"L"}])" },
        { "qrcode", R"({"data":"d"})", T::qrcode, R"("d")" },
        { "qrcode", "42", T::qrcode, R"("")" },
        { "code", R"({"source":"x=1","language":"py"})", T::code, R"({"source":"x=1","language":"py"})" },
        { "code", "\"x=1\"", T::code, R"({"source":"x=1"})" },
        { "log", R"([{"message":"m","from":{"id":"a"}}])", T::log, R"([{"message":"m","from":{"id":"a"}}])" },
        { "log", R"({"message":"m"})", T::log, "[]" },
        { "statusGroup", R"({"services":[{"name":"api","status":"OK"}],"compact":true,"showLabels":1})",
          T::statusGroup, R"({"services":[{"label":"api","status":"up"}],"compact":true})" },
        { "statusGroup", R"({"compact":true})", T::statusGroup, R"({"services":[]})" },
        { "statusGroup", R"([{"label":"db"}])", T::statusGroup,
          R"({"services":[{"label":"db","status":"unknown"}]})" },
        { "avatarGroup", R"({"users":[{"name":"A","status":"idle"}],"maxDisplay":3,"size":"small"})",
          T::avatarGroup, R"({"users":[{"name":"A","status":"away"}],"maxDisplay":3,"size":"small"})" },
        { "avatarGroup", R"([{"name":"B"}])", T::avatarGroup, R"({"users":[{"name":"B"}]})" },
        { "metricDelta", R"({"current":10,"previous":8.5,"sparkline":[1,"x",2.5],"showPercent":true})",
          T::metricDelta, R"({"current":10,"previous":8.5,"showPercent":true,"sparkline":[1,2.5]})" },
        { "metricDelta", R"({"current":"10","sparkline":"1,2"})", T::metricDelta, R"({"current":0})" },
        { "metricDelta", "12", T::metricDelta, R"({"current":12})" },
        { "table", "[[1,2]]", T::table, R"({"columns":[],"rows":[]})" },
        { "table", R"({"columns":[{"key":"a"}],"headers":["x"],"striped":true,"maxRows":5})", T::table,
          R"({"columns":[{"key":"a"}],"rows":[],"striped":true,"maxRows":5})" },
        { "table", R"({"headers":["x"],"rows":[[1]]})", T::table, R"({"columns":[],"rows":[]})" },
        { "checklist", R"([{"text":"a","completed":true},{"completed":true},{"text":"b","completed":1}])",
          T::checklist, R"([{"text":"a","completed":true},{"text":"b","completed":false}])" },
        { "pipeline", R"([{"title":"t"}])", T::pipeline, R"({"tasks":[]})" },
        { "pipeline", R"({"tasks":[{"title":"t","progress":1}],"maxDisplay":2,"summary":"s"})", T::pipeline,
          R"({"tasks":[{"title":"t","status":"queued","progress":1}],"maxDisplay":2,"summary":"s"})" },
        { "menu", R"([{"label":"L","action":"a"}])", T::menu,
          R"({"items":[{"title":"L","href":"a","submenuLevel":0,"isDisabled":false,"isAlternate":false,)"
          R"("isSeparator":false,"showInMenuBarOnly":false}],"headerItemCount":0})" },
        { "menu", R"({"items":[],"headerItemCount":2,"compact":false})", T::menu,
          R"({"items":[],"headerItemCount":2,"compact":false})" },
        { "stages", R"({"stages":[{"name":"a"},{"status":"done"}],"vertical":true})", T::stages,
          R"({"stages":[{"name":"a","status":"pending"}],"vertical":true})" },
        { "stages", R"([{"name":"a"}])", T::stages, R"({"stages":[]})" },
    };
    for (const auto &c : cases) {
        // Every row goes through the item path; the type and value are streamed into each failure
        // so the failing row can be found.
        CardData d = itemOf(c.type, c.value);
        EXPECT_EQ(d.type, c.kind) << c.type << " " << c.value;
        // The expected table JSON holds no row ids, so each row's "id" is erased from the actual
        // JSON before comparing.
        if (c.kind == CardValueType::table) {
            Json j = d.value.toJson();
            for (auto &row : j["rows"])
                row.erase("id");
            EXPECT_TRUE(sameJson(j, c.expected)) << c.type << " " << c.value;
        } else {
            EXPECT_TRUE(sameJson(d.value.toJson(), c.expected)) << c.type << " " << c.value;
        }
    }
}

TEST(PushItemConversion, StatusLevelFromLevelWordElseFromText)
{
    // The rows show the order in which the level is chosen. A level word inside the value wins,
    // then the item's own "level", and otherwise the text decides: "tests pass" gives success,
    // "failed" and "down" give error, a number gives unknown. Level words must be lower case,
    // since "WARNING" and "bogus" are ignored and the text decides instead. A non-string value is
    // stringified for the label, and a value with only a level gets an empty label.
    struct Case
    {
        const char *item;
        const char *label;
        StatusLevel level;
    } cases[] = {
        { R"({"type":"status","value":"tests pass"})", "tests pass", StatusLevel::success },
        { R"({"type":"status","value":{"text":"all good","level":"warning"}})", "all good",
          StatusLevel::warning },
        { R"({"type":"status","value":{"text":"failed","level":"WARNING"}})", "failed", StatusLevel::error },
        { R"({"type":"status","value":{"text":"x"},"level":"info"})", "x", StatusLevel::info },
        { R"({"type":"status","value":{"text":"x","level":"pending"},"level":"info"})", "x",
          StatusLevel::pending },
        { R"({"type":"status","value":"down","level":"success"})", "down", StatusLevel::success },
        { R"({"type":"status","value":"down","level":"bogus"})", "down", StatusLevel::error },
        { R"({"type":"status","value":1})", "1", StatusLevel::unknown },
        { R"({"type":"status","value":{"level":"error"}})", "", StatusLevel::error },
    };
    for (const auto &c : cases) {
        // The get call assumes the status kind; each row's type is "status", so the payload must
        // hold one.
        CardData d = item(c.item);
        const auto &s = d.value.get<CardValueType::status>();
        EXPECT_EQ(s.label, c.label) << c.item;
        EXPECT_EQ(s.level, c.level) << c.item;
    }
}

TEST(PushItemConversion, TimerTargetsBelowOneBillionCountFromNow)
{
    struct Case
    {
        const char *value;
        double target; // plus now when relative
        bool relative;
        std::optional<std::string> mode;
    } cases[] = {
        { "300", 300, true, std::nullopt },
        { "0", 0, true, std::nullopt },
        { "-5", -5, true, std::nullopt },
        { "1700000000", 1700000000, false, std::nullopt },
        { R"({"target":300})", 300, true, std::nullopt },
        { R"({"target":300.5,"mode":"countdown"})", 300.5, true, "countdown" },
        { R"({"target":300,"mode":"elapsed"})", 300, false, "elapsed" },
        { R"({"target":0})", 0, false, std::nullopt },
        { R"({"target":-1})", -1, false, std::nullopt },
        { R"({"target":"300"})", 0, false, std::nullopt },
        { "\"300\"", 0, false, std::nullopt },
    };
    for (const auto &c : cases) {
        // Reading the clock before and after the conversion gives a window the relative target
        // must fall in, with one second of slack on each side so small differences in clock reads
        // don't fail the check.
        const double before = now();
        const TimerData t = itemOf("timer", c.value).value.get<CardValueType::timer>();
        const double after = now();
        if (c.relative) {
            EXPECT_GE(t.target, c.target + before - 1) << c.value;
            EXPECT_LE(t.target, c.target + after + 1) << c.value;
        } else {
            EXPECT_EQ(t.target, c.target) << c.value;
        }
        EXPECT_EQ(t.mode, c.mode) << c.value;
    }
}

TEST(PushDataConversion, RelativeTimerTargetsCountFromTheGivenClock)
{
    // Fixing the clock at 1,600,000,000 seconds lets relative targets be checked exactly: 300 must
    // become 1,600,000,300.
    const std::chrono::system_clock::time_point fixed { std::chrono::seconds { 1'600'000'000 } };
    const FakeClock clock(fixed);
    struct Case
    {
        const char *push;
        double target;
    } cases[] = {
        // Items: the clock reaches each item's conversion.
        { R"({"items":[{"type":"timer","value":300}]})", 1'600'000'300 },
        { R"({"items":[{"type":"timer","value":{"target":300.5,"mode":"countdown"}}]})", 1'600'000'300.5 },
        { R"({"items":[{"type":"timer","value":{"target":300,"mode":"elapsed"}}]})", 300 },
        { R"({"items":[{"type":"timer","value":1700000000}]})", 1'700'000'000 },
        // The bare value.
        { R"({"type":"timer","value":300})", 1'600'000'300 },
        { R"({"type":"timer","value":{"target":-1}})", -1 },
        { R"({"type":"timer","value":{"target":300}})", 1'600'000'300 },
    };
    for (const auto &c : cases) {
        // The clock is the fourth argument; the two empty braces are the background and text color
        // defaults, left unset.
        const auto out = PushData::fromJson(json::parse(c.push)).toCardItems(false, {}, {}, clock);
        ASSERT_EQ(out.size(), 1u) << c.push;
        EXPECT_EQ(out[0].value.get<CardValueType::timer>().target, c.target) << c.push;
    }
    // The single-item conversion takes the clock the same way: 60 becomes 1,600,000,060.
    const PushItem item = PushItem::fromJson(json::parse(R"({"type":"timer","value":60})"));
    EXPECT_EQ(item.toCardData(false, {}, {}, clock).value.get<CardValueType::timer>().target, 1'600'000'060);
}

TEST(PushItemConversion, DefaultsFillOnlyWhatTheItemLeavesOut)
{
    // The item sets no menuBar, background or color, so the defaults true, "blue" and "white" fill
    // them, while its own menuBarText is kept. A missing title stays empty on this path.
    CardData bare = item(R"({"type":"number","value":1,"menuBarText":"x"})", true, "blue", "white");
    EXPECT_TRUE(bare.menuBar);
    EXPECT_EQ(bare.menuBarBackground, "blue");
    EXPECT_EQ(bare.color, "white");
    EXPECT_EQ(bare.menuBarText, "x");
    EXPECT_EQ(bare.title, "");

    // The item's own values win, including an explicit menuBar false over the true default.
    CardData own =
        item(R"({"type":"number","value":1,"menuBar":false,"menuBarBackground":"red","color":"green"})", true,
             "blue", "white");
    EXPECT_FALSE(own.menuBar);
    EXPECT_EQ(own.menuBarBackground, "red");
    EXPECT_EQ(own.color, "green");

    // With no defaults given, menuBar ends false and color stays unset.
    CardData none = item(R"({"type":"number","value":1})");
    EXPECT_FALSE(none.menuBar);
    EXPECT_FALSE(none.color);
}

TEST(PushItemConversion, CopiesPresentationFieldsUnchanged)
{
    // Each presentation field is sent once, so a wrong copy or a swapped field shows up as a
    // mismatch.
    CardData d =
        item(R"({"id":"i","title":"t","subtitle":"s","type":"number","value":1,"icon":"ic","emoji":"e",)"
             R"("iconColor":"c","menuBarIcon":"mi","rightLabel":"r","format":"f","level":"error",)"
             R"("displayMode":"d","sparkline":[1,2],"sparklineColor":"sc","sparklineHeight":9,)"
             R"("diff":{"additions":3,"deletions":4},"image":"im",)"
             R"("actions":[{"id":"a","label":"L","exec":{"type":"http"}}]})");
    EXPECT_EQ(d.id, "i");
    EXPECT_EQ(d.subtitle, "s");
    EXPECT_EQ(d.icon, "ic");
    EXPECT_EQ(d.emoji, "e");
    EXPECT_EQ(d.iconColor, "c");
    EXPECT_EQ(d.menuBarIcon, "mi");
    EXPECT_EQ(d.rightLabel, "r");
    EXPECT_EQ(d.format, "f");
    EXPECT_EQ(d.displayMode, "d");
    EXPECT_EQ(d.sparkline, (std::vector<double> { 1, 2 }));
    EXPECT_EQ(d.sparklineColor, "sc");
    EXPECT_EQ(d.sparklineHeight, 9.0);
    // The two braced members are left empty because the diff in the JSON carries only additions
    // and deletions.
    EXPECT_EQ(d.diff, (DiffData { 3, 4, {}, {} }));
    EXPECT_EQ(d.image, "im");
    ASSERT_TRUE(d.actions);
    EXPECT_EQ(d.actions->at(0).id, "a");
}

TEST(PushItemConversion, GeneratedIdFollowsTitleKindAndValue)
{
    // With no "id", the item gets title, kind and a number joined by hyphens. The kind is spelled
    // as its name, so "number" here gives "CPU-number-".
    const std::string cpu5 = item(R"({"title":"CPU","type":"number","value":5})").id;
    EXPECT_EQ(cpu5.rfind("CPU-number-", 0), 0u) << cpu5;
    const std::string hash = cpu5.substr(std::string("CPU-number-").size());
    ASSERT_FALSE(hash.empty());
    // stoll throws when the suffix doesn't start with an integer in long long range, which checks
    // that the part after the prefix is numeric.
    EXPECT_NO_THROW((void)std::stoll(hash)) << hash;
    // The same input gives the same id, while a different value gives a different one, so the
    // number follows the value.
    EXPECT_EQ(item(R"({"title":"CPU","type":"number","value":5})").id, cpu5);
    EXPECT_NE(item(R"({"title":"CPU","type":"number","value":6})").id, cpu5);

    // With no title the id starts with the hyphen. "NUMBER" converts to text, so the id uses the
    // converted kind, not the raw type string.
    EXPECT_EQ(item(R"({"type":"NUMBER","value":5})").id.rfind("-text-", 0), 0u);
    // The level is part of the value even though the label is the same.
    EXPECT_NE(item(R"({"type":"status","value":"x","level":"error"})").id,
              item(R"({"type":"status","value":"x","level":"info"})").id);
}

TEST(PushDataConversion, ChoosesItemsThenValueThenNothing)
{
    // A non-empty items list is used, and the bare value 9 is ignored.
    auto both = items(R"({"items":[{"type":"text","value":"a"},{"type":"number","value":2}],"value":9})");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].type, CardValueType::text);
    EXPECT_EQ(both[1].type, CardValueType::number);

    // An empty items list still counts as present, so it yields no cards even though a value is
    // there.
    EXPECT_TRUE(items(R"({"items":[],"value":9})").empty());
    EXPECT_TRUE(items(R"({"card":"c","title":"T"})").empty());
    // A null value counts as no value.
    EXPECT_TRUE(items(R"({"card":"c","value":null})").empty());
}

TEST(PushDataConversion, BareValueWithoutUsableKindIsInferred)
{
    using T = CardValueType;
    struct Case
    {
        const char *payload;
        CardValueType kind;
        const char *expected;
    } cases[] = {
        { R"({"value":42})", T::number, "42" },
        { R"({"value":2.5})", T::number, "2.5" },
        { R"({"value":"hi"})", T::text, R"("hi")" },
        { R"({"value":[1,"x",2.5,true]})", T::array, "[1,2.5]" },
        { R"({"value":true})", T::text, R"("true")" },
        { R"({"value":{"a":1}})", T::text, R"("{\"a\":1}")" },
        { R"({"value":42,"type":"text"})", T::number, "42" },
        { R"({"value":42,"type":"Number"})", T::number, "42" },
        { R"({"value":42,"type":"string"})", T::number, "42" },
        { R"({"value":"42","type":"number"})", T::number, "0" },
    };
    for (const auto &c : cases) {
        auto out = items(c.payload);
        ASSERT_EQ(out.size(), 1u) << c.payload;
        EXPECT_EQ(out[0].type, c.kind) << c.payload;
        EXPECT_TRUE(sameJson(out[0].value.toJson(), c.expected)) << c.payload;
    }
}

TEST(PushDataConversion, SingleItemFieldsAndDefaults)
{
    // The same text is converted twice so the two generated ids can be compared.
    auto first = items(R"({"value":1,"format":"F"})", true);
    auto second = items(R"({"value":1,"format":"F"})", true);
    ASSERT_EQ(first.size(), 1u);
    const CardData &d = first[0];
    // The bare value gets the title "Value" when none is sent, and the caller's menuBar default of
    // true.
    EXPECT_EQ(d.title, "Value");
    EXPECT_TRUE(d.menuBar);
    EXPECT_EQ(d.format, "F");
    EXPECT_FALSE(d.color);
    EXPECT_FALSE(d.subtitle);
    // The id is a fresh UUID rather than the hash-based id items get, so two conversions of the
    // same text differ.
    auto uuid = Uuid::parse(d.id);
    ASSERT_TRUE(uuid) << d.id;
    EXPECT_EQ(uuid->toString(), d.id); // canonical upper-case form
    EXPECT_NE(second[0].id, d.id);

    // The payload's own title, menuBar false and background win over the defaults. Color stays
    // unset even though "white" is passed, which shows the text color default isn't applied here.
    auto own =
        PushData::fromJson(json::parse(R"({"value":1,"title":"T","menuBar":false,"menuBarBackground":"r"})"))
            .toCardItems(true, std::string("blue"), std::string("white"));
    EXPECT_EQ(own[0].title, "T");
    EXPECT_FALSE(own[0].menuBar);
    EXPECT_EQ(own[0].menuBarBackground, "r");
    EXPECT_FALSE(own[0].color);
    // A background default does fill a bare value that sets none.
    EXPECT_EQ(PushData::fromJson(json::parse(R"({"value":1})"))
                  .toCardItems(false, std::string("blue"), {})[0]
                  .menuBarBackground,
              "blue");
}

// Kinds the bare-value path reads differently from an item; side by side with the item result.
TEST(PushDataConversion, NamedKindsDifferFromItemsWhereNoted)
{
    struct Case
    {
        // Each row holds the type string, the raw value JSON, the item-path payload, and the
        // bare-path payload.
        const char *type;
        const char *value;
        const char *asItem;
        const char *asSingle;
    } cases[] = {
        { "status", R"({"text":"ok","level":"error"})", R"("ok")",
          R"("{\"level\":\"error\",\"text\":\"ok\"}")" },
        { "message", R"({"text":"hi"})", R"("hi")", R"("{\"text\":\"hi\"}")" },
        { "qrcode", "42", R"("")", R"("42")" },
        { "qrcode", R"({"data":"d"})", R"("d")", R"("{\"data\":\"d\"}")" },
        { "gauge", R"({"current":5})", R"({"value":5})", R"({"value":0})" },
        { "map", R"([{"lat":1.5,"lng":2.5}])", R"({"markers":[{"lat":1.5,"lng":2.5}]})",
          R"({"markers":[]})" },
        { "statusGroup", R"([{"name":"api"}])", R"({"services":[{"label":"api","status":"unknown"}]})",
          R"({"services":[{"label":"","status":"unknown"}]})" },
        { "menu", R"({"items":[{"label":"L","action":"a","title":5}]})",
          R"({"items":[{"title":"L","href":"a","submenuLevel":0,"isDisabled":false,"isAlternate":false,)"
          R"("isSeparator":false,"showInMenuBarOnly":false}],"headerItemCount":0})",
          R"({"items":[{"title":"","submenuLevel":0,"isDisabled":false,"isAlternate":false,)"
          R"("isSeparator":false,"showInMenuBarOnly":false}],"headerItemCount":0})" },
        { "menu", R"([{"title":"T"}])",
          R"({"items":[{"title":"T","submenuLevel":0,"isDisabled":false,"isAlternate":false,)"
          R"("isSeparator":false,"showInMenuBarOnly":false}],"headerItemCount":0})",
          R"({"items":[],"headerItemCount":0})" },
        { "stages", R"([{"name":"a"},{"label":"x"}])", R"({"stages":[]})",
          R"({"stages":[{"name":"a","status":"pending"}]})" },
        { "list", R"(["a"])", R"([{"text":"a"}])", R"([{"text":"a"}])" },
        { "pipeline", R"([{"title":"t"}])", R"({"tasks":[]})", R"({"tasks":[]})" },
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(sameJson(itemOf(c.type, c.value).value.toJson(), c.asItem))
            << "item " << c.type << c.value;
        EXPECT_TRUE(sameJson(single(c.type, c.value).value.toJson(), c.asSingle))
            << "single " << c.type << c.value;
    }

    // The bare status never reads a level word: its text decides.
    EXPECT_EQ(single("status", R"({"text":"ok","level":"error"})").value.get<CardValueType::status>().level,
              StatusLevel::success);
}

TEST(PushDataConversion, BareTableTakesHeadersAndArrayRows)
{
    // The bare table names its columns col0, col1 and so on, in header order, and takes each label
    // from the header. Array rows fill cells by position, with numbers rendered as strings, so 2
    // becomes "2".
    CardData d = single("table", R"({"headers":["A","B"],"rows":[["1",2]],"compact":true})");
    const TableData &t = d.value.get<CardValueType::table>();
    ASSERT_EQ(t.columns.size(), 2u);
    EXPECT_EQ(t.columns[0].key, "col0");
    EXPECT_EQ(t.columns[1].key, "col1");
    EXPECT_EQ(t.columns[1].label, "B");
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].cells.at("col0").value, "1");
    EXPECT_EQ(t.rows[0].cells.at("col1").value, "2");
    EXPECT_EQ(t.compact, true);

    // Object columns win over headers; object rows over arrays; mixed rows give none.
    const CardData mixedItem =
        single("table", R"({"columns":[{"key":"k"}],"headers":["A"],"rows":[["1"],{"cells":{}}]})");
    const TableData &mixed = mixedItem.value.get<CardValueType::table>();
    ASSERT_EQ(mixed.columns.size(), 1u);
    EXPECT_EQ(mixed.columns[0].key, "k");
    EXPECT_TRUE(mixed.rows.empty());
    // A bare array value isn't a table object, so it gives no rows.
    EXPECT_TRUE(single("table", R"([["1"]])").value.get<CardValueType::table>().rows.empty());
}
