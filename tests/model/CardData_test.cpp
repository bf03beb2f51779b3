/*
 * Tests CardData, one item in a card's data, in two forms: the stored JSON form written by toJson
 * and read by fromJson, and the flattened dictionary form from toDictionary. readItem and
 * writeItem wrap parsing with decoding and encoding with dumping. Reading the type and value is
 * lenient and falls back instead of failing. The other keys are strict, and a bad item fails any
 * list holding it, with a path to the key. Further tests cover the id generated when none is given
 * and the valueCut mark.
 */
#include "model/CardData.h"
#include "model/Json.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

CardData readItem(const char *text)
{
    return CardData::fromJson(json::parse(text));
}

std::string writeItem(const CardData &item)
{
    return json::dump(item.toJson());
}

// One item with every optional field present.
constexpr const char *kFullItem = R"({
  "id": "cpu", "title": "CPU", "subtitle": "host", "type": "number", "value": 42.5,
  "icon": "cpu", "emoji": "🔥", "color": "red", "iconColor": "#fff", "menuBar": true,
  "menuBarBackground": "black", "menuBarText": "C", "menuBarIcon": "bolt", "rightLabel": "%",
  "format": "percent", "displayMode": "stacked", "sparkline": [1, 2.5], "sparklineColor": "blue",
  "sparklineHeight": 20, "diff": {"additions": 3, "deletions": 1, "deletionColor": "red"},
  "image": "https://x/y.png",
  "rules": [{"id": "11111111-2222-3333-4444-555555555555", "conditions": [], "conditionMode": "all",
             "action": {}, "enabled": true}],
  "actions": [{"id": "a", "label": "Go", "exec": {"type": "http"}}],
  "unknownKey": 1
})";

} // namespace

TEST(CardData, FullItemRoundTripsByteForByte)
{
    CardData item;
    // item is declared first so that decoding can sit inside ASSERT_NO_THROW and still be used
    // afterwards.
    ASSERT_NO_THROW(item = readItem(kFullItem));
    EXPECT_EQ(item.id, "cpu");
    EXPECT_EQ(item.type, CardValueType::number);
    EXPECT_TRUE(item.menuBar);
    ASSERT_TRUE(item.diff);
    EXPECT_EQ(item.diff->deletionColor, "red");
    // Only deletionColor was given, so additionColor stays absent.
    EXPECT_FALSE(item.diff->additionColor);
    ASSERT_TRUE(item.rules && item.actions);
    EXPECT_EQ(item.rules->size(), 1u);

    const std::string once = writeItem(item);
    // Writing, reading back and writing again gives the same bytes.
    const std::string twice = writeItem(CardData::fromJson(json::parse(once)));
    EXPECT_EQ(once, twice);
    // Unknown keys are dropped when the item is read, so they never reach the output.
    EXPECT_EQ(once.find("unknownKey"), std::string::npos);
    // Fixed key order: "value" is the last key.
    const Json written = json::parse(once);
    EXPECT_EQ(written.begin().key(), "id");
    EXPECT_EQ((--written.end()).key(), "value");

    CardData changed = item;
    changed.menuBarText = "D";
    // menuBarText is part of the written form, so changing it changes the bytes.
    EXPECT_NE(writeItem(changed), once);
}

TEST(CardData, MinimalItemWritesOnlyRequiredKeysAndMenuBarFalse)
{
    // A null menuBar reads as false.
    const CardData item = readItem(R"({"id":"x","title":"T","type":"text","value":"v","menuBar":null})");
    EXPECT_FALSE(item.menuBar);
    // menuBar is written even when false, and value comes after it as the last key.
    EXPECT_EQ(writeItem(item), R"({"id":"x","title":"T","type":"text","menuBar":false,"value":"v"})");
}

TEST(CardData, TypeAndValueReadingIsLenient)
{
    struct Case
    {
        const char *item;
        CardValueType kind;
        const char *writtenValue;
    };
    // Reading never fails on type or value. "string" maps to text, and unknown or wrongly cased
    // types become text. A value of the wrong shape takes the kind's empty value: "" for text, 0.0
    // for a number, "Unknown" for a status, and missing fields filled in for timer, gauge and
    // menu.
    const Case cases[] = {
        { R"({"title":"a","type":"string","value":"hi"})", CardValueType::text, R"("hi")" },
        { R"({"title":"a","type":"Number","value":5})", CardValueType::text, R"("")" },
        { R"({"title":"a","type":"nonsense","value":"x"})", CardValueType::text, R"("x")" },
        { R"({"title":"a","type":"number","value":"12"})", CardValueType::number, "0.0" },
        { R"({"title":"a","type":"number"})", CardValueType::number, "0.0" },
        { R"({"title":"a","type":"timer","value":1700})", CardValueType::timer, R"({"target":1700.0})" },
        { R"({"title":"a","type":"gauge","value":{"max":10}})", CardValueType::gauge, R"({"value":0.0})" },
        { R"({"title":"a","type":"status","value":7})", CardValueType::status, R"("Unknown")" },
        { R"({"title":"a","type":"menu","value":{"items":[]}})", CardValueType::menu,
          R"({"items":[],"headerItemCount":0})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const CardData item = readItem(c.item);
        EXPECT_EQ(item.type, c.kind);
        EXPECT_EQ(json::dump(item.toJson()["value"]), c.writtenValue);
        // The type is written as the canonical raw value of the kind that was read, not as the
        // input text.
        EXPECT_EQ(item.toJson()["type"], std::string(rawValue(c.kind)));
    }
    const CardData status = readItem(R"({"title":"a","type":"status","value":7})");
    EXPECT_EQ(status.value.get<CardValueType::status>().level, StatusLevel::unknown);
}

TEST(CardData, MalformedKeysFailTheItemAndItsList)
{
    // Each entry breaks one strict key: the title is missing or null, the type is missing or not a
    // string, the id or menuBar has the wrong type, the diff is incomplete or fractional, the
    // sparkline holds a string, a rule or action is invalid, or the item is not an object.
    const char *bad[] = {
        R"({"type":"text"})",
        R"({"title":null,"type":"text"})",
        R"({"title":"a"})",
        R"({"title":"a","type":3})",
        R"({"title":"a","type":"text","id":5})",
        R"({"title":"a","type":"text","menuBar":"yes"})",
        R"({"title":"a","type":"text","diff":{"additions":1}})",
        R"({"title":"a","type":"text","diff":{"additions":1,"deletions":1.5}})",
        R"({"title":"a","type":"text","sparkline":[1,"2"]})",
        R"({"title":"a","type":"text","rules":[{}]})",
        R"({"title":"a","type":"text","actions":[{"id":"a"}]})",
        R"("not an object")",
    };
    for (const char *item : bad) {
        SCOPED_TRACE(item);
        EXPECT_THROW(readItem(item), DecodeError);
        // A valid item comes first, so the list fails only because of the second element.
        const Json list = Json::array({ json::parse(R"({"title":"ok","type":"text"})"), json::parse(item) });
        EXPECT_THROW(CardData::listFromJson(list, "items"), DecodeError);
    }
    try {
        CardData::listFromJson(json::parse(R"([{"title":"ok","type":"text"},{"type":"text"}])"), "items");
        FAIL();
    } catch (const DecodeError &e) {
        // The path names the list, the index of the bad element and then the missing key.
        EXPECT_EQ(e.path(), "items[1].title");
    }
}

TEST(CardData, GeneratedIdCoversTitleKindAndValue)
{
    // The type "string" is read as text, so a and b have the same title, kind and value, and only
    // c has a different value.
    const CardData a = readItem(R"({"title":"Load","type":"string","value":"high"})");
    const CardData b = readItem(R"({"title":"Load","type":"text","value":"high"})");
    const CardData c = readItem(R"({"title":"Load","type":"text","value":"low"})");
    EXPECT_TRUE(a.id.starts_with("Load-text-"));
    EXPECT_EQ(a.id, b.id);
    EXPECT_NE(a.id, c.id);
    // What follows the prefix is the number built from the value.
    const std::string digits = a.id.substr(std::string("Load-text-").size());
    ASSERT_FALSE(digits.empty());
    EXPECT_NO_THROW((void)std::stoll(digits)); // "-" and then decimal digits when negative

    // A status with the same label but a different level is a different value.
    EXPECT_NE(CardData::generatedId("s", CardValue::status("up", StatusLevel::success)),
              CardData::generatedId("s", CardValue::status("up", StatusLevel::error)));
    // A present id is kept, even the empty one.
    EXPECT_EQ(readItem(R"({"id":"","title":"Load","type":"text"})").id, "");
    // A null id counts as absent, so the id is generated as for a.
    EXPECT_EQ(readItem(R"({"id":null,"title":"Load","type":"text","value":"high"})").id, a.id);
}

TEST(CardData, DictionaryFormIsFlattenedAndOmitsLocalFields)
{
    CardData item = readItem(kFullItem);
    // The dictionary form leaves out rules, actions, diff, image, menuBarText and menuBarIcon.
    Json d = item.toDictionary();
    for (const char *key : { "rules", "actions", "diff", "image", "menuBarText", "menuBarIcon" })
        EXPECT_FALSE(d.contains(key)) << key;
    EXPECT_EQ(d["menuBar"], true);
    // Sparkline numbers are written as doubles, so the integer 1 becomes 1.0.
    EXPECT_EQ(d["sparkline"], Json::array({ 1.0, 2.5 }));

    item.menuBar = false;
    // Unlike toJson, the dictionary leaves out menuBar when it is false.
    EXPECT_FALSE(item.toDictionary().contains("menuBar"));

    const CardData minimal = readItem(R"({"id":"i","title":"T","type":"status","value":"Deployed"})");
    // The smallest dictionary keeps the key order id, title, type, value.
    EXPECT_EQ(json::dump(minimal.toDictionary()),
              R"({"id":"i","title":"T","type":"status","value":"Deployed"})");
}

TEST(CardData, DictionaryValuesPerKind)
{
    struct Case
    {
        const char *type;
        const char *value;
        const char *expected;
    };
    // Each kind writes its own shape. Entry fields it does not know are dropped, known optional
    // fields missing from the input are written as null, and pipeline, menu and stages wrap their
    // entries in an object. Options such as maxDisplay and the statusGroup compact flag are not
    // written, while the table options are written as null.
    const Case cases[] = {
        { "link", R"({"url":"u"})", R"({"url":"u"})" },
        { "list", R"([{"text":"a","color":"red"}])", R"([{"text":"a","subtitle":null,"icon":null}])" },
        { "map", R"({"markers":[{"lat":1,"lng":2,"icon":"pin"}]})",
          R"({"markers":[{"lat":1.0,"lng":2.0,"label":null}]})" },
        { "code", R"("x")", R"({"source":"x","language":null})" },
        { "log", R"([{"message":"m","tag":"t"}])", R"([{"message":"m","level":null,"timestamp":null}])" },
        { "avatarGroup", R"({"users":[{"name":"a"}],"maxDisplay":3})",
          R"({"users":[{"name":"a","status":null}]})" },
        { "metricDelta", "5", R"({"current":5.0,"previous":null,"delta":null})" },
        { "table", R"({"columns":[{"key":"k"}],"rows":[{"cells":{"k":"v"}}]})",
          R"({"columns":[{"key":"k"}],"rows":[{"cells":{"k":{"value":"v"}}}],"showHeader":null,"striped":null,"compact":null,"maxRows":null})" },
        { "checklist", R"([{"text":"a","completed":true}])", R"([{"text":"a","completed":true}])" },
        { "statusGroup", R"({"services":[{"label":"db","status":"up","url":"u"}],"compact":true})",
          R"({"services":[{"label":"db","status":"up"}]})" },
        { "pipeline", R"([{"title":"b","status":"running","eta":"1m"}])",
          R"({"tasks":[{"title":"b","status":"running"}]})" },
        { "menu",
          R"([{"title":"a","submenuLevel":0,"isDisabled":false,"isAlternate":false,"isSeparator":false,"showInMenuBarOnly":false}])",
          R"({"items":[{"title":"a","value":null}]})" },
        { "stages", R"([{"name":"build","status":"done","icon":"x"}])",
          R"({"stages":[{"name":"build","status":"done"}]})" },
        { "gauge", R"({"value":1,"unit":"%"})", R"({"value":1.0,"unit":"%"})" },
        { "timer", R"({"target":1,"format":"mm:ss"})", R"({"target":1.0,"format":"mm:ss"})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const Json item = Json::object(
            { { "id", "i" }, { "title", "t" }, { "type", c.type }, { "value", json::parse(c.value) } });
        EXPECT_EQ(json::dump(CardData::fromJson(item).toDictionary()["value"]), c.expected);
    }
}

// The mark of a value whose entries were cut lives through the state cache; an item without it
// (stored before it existed, or from another sender) reads as whole, and a mark of another
// type fails nothing.
TEST(CardData, TheCutMarkIsKeptOnlyWhenSet)
{
    const struct
    {
        const char *stored;
        bool cut;
    } cases[] = {
        { R"({"id":"x","title":"T","type":"list","value":[{"text":"a"}]})", false },
        { R"({"id":"x","title":"T","type":"list","valueCut":true,"value":[{"text":"a"}]})", true },
        { R"({"id":"x","title":"T","type":"list","valueCut":false,"value":[{"text":"a"}]})", false },
        { R"({"id":"x","title":"T","type":"list","valueCut":"yes","value":[{"text":"a"}]})", false },
    };
    // The mark is written only when it is true, and a non-boolean valueCut such as "yes" reads as
    // false without failing the item.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        CardData item;
        ASSERT_NO_THROW(item = readItem(c.stored));
        EXPECT_EQ(item.valueCut, c.cut);
        const std::string written = writeItem(item);
        EXPECT_EQ(written.find("valueCut") != std::string::npos, c.cut);
        // Reading the written text back gives the same mark, so it survives a store and load.
        EXPECT_EQ(readItem(written.c_str()).valueCut, c.cut);
    }
}
