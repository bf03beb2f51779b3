/*
 * Drives JSON decoding and re-encoding of the card value payload types through one table of cases,
 * then checks decode error paths, row identities and equality. readers maps a short name to a
 * roundTrip reader per type; each Case names a reader, an input document and the expected
 * written-back JSON, or nullptr when decoding must fail. The cases show unknown keys dropped, null
 * optional fields left out on writing, and some double fields such as lat written with a
 * fractional part.
 */
#include "model/ChecklistItem.h"
#include "model/CodeData.h"
#include "model/GaugeData.h"
#include "model/Json.h"
#include "model/LinkData.h"
#include "model/ListItemData.h"
#include "model/LogEntry.h"
#include "model/MapData.h"
#include "model/MenuData.h"
#include "model/TimerData.h"

#include "PayloadCases.h"

#include <gtest/gtest.h>

using namespace quillpane;
using payloadcases::Case;
using payloadcases::roundTrip;

namespace {

// A function-local static, built on first use and shared by later calls; its keys must match the
// reader names used in the cases.
const payloadcases::Readers &readers()
{
    static const payloadcases::Readers r {
        { "marker", roundTrip<MapMarker>() },      { "map", roundTrip<MapData>() },
        { "timer", roundTrip<TimerData>() },       { "gauge", roundTrip<GaugeData>() },
        { "link", roundTrip<LinkData>() },         { "code", roundTrip<CodeData>() },
        { "listItem", roundTrip<ListItemData>() }, { "checklist", roundTrip<ChecklistItem>() },
        { "avatar", roundTrip<LogAvatar>() },      { "log", roundTrip<LogEntry>() },
        { "menuItem", roundTrip<MenuItemData>() }, { "menu", roundTrip<MenuData>() },
    };
    return r;
}

// The shared tail of a menu row: the level and the four flags a row requires, in the order they
// are written back.
constexpr const char *kMenuRow =
    R"("submenuLevel":0,"isDisabled":false,"isAlternate":false,"isSeparator":false,"showInMenuBarOnly":false)";

} // namespace

TEST(ValuePayloads, DecodeAndWriteBack)
{
    const std::string menuRow = kMenuRow;
    // Size 12 is accepted; the 12.5 variant must fail because sizes are integers.
    const std::string menuSize12 = R"({"title":"a","size":12,)" + menuRow + "}";
    const std::string menuSize125 = R"({"title":"a","size":12.5,)" + menuRow + "}";
    // The same row without isAlternate, which must fail since every flag is required.
    const std::string menuNoAlternate =
        R"({"title":"a","submenuLevel":0,"isDisabled":false,"isSeparator":false,"showInMenuBarOnly":false})";
    // Every optional field set, so the expected output, equal to the input, checks that each
    // survives in its written order.
    const std::string menuFull =
        R"({"title":"t","value":"v","icon":"i","color":"red","href":"h","font":"f",)"
        R"("size":12,"length":3,"submenuLevel":2,"isDisabled":true,"isAlternate":false,)"
        R"("isSeparator":false,"showInMenuBarOnly":true})";
    const std::string menuWithRow =
        R"({"items":[)" + menuSize12 + R"(],"headerItemCount":1,"compact":false})";
    // Without headerItemCount a menu fails, while the last case shows compact may be absent.
    const std::string menuWithoutHeaderCount = R"({"items":[)" + menuSize12 + "]}";

    // For list rows, a string url wins over link, a null url falls back to link, a non-string link
    // is ignored but a non-string url fails, and text is required.
    const Case cases[] = {
        // List rows: "link" is the fallback key for "url", never written.
        { "listItem", R"({"text":"a","link":"L"})", R"({"text":"a","url":"L"})" },
        { "listItem", R"({"text":"a","url":"U","link":"L"})", R"({"text":"a","url":"U"})" },
        { "listItem", R"({"text":"a","url":null,"link":"L"})", R"({"text":"a","url":"L"})" },
        { "listItem", R"({"text":"a","url":"U","link":5})", R"({"text":"a","url":"U"})" },
        { "listItem", R"({"text":"a","url":5,"link":"L"})", nullptr },
        { "listItem", R"({"subtitle":"s"})", nullptr },
        { "listItem", R"(["text"])", nullptr },
        // Map pins and maps.
        { "marker", R"({"lat":1,"lng":2})", R"({"lat":1.0,"lng":2.0})" },
        { "marker", R"({"lat":"52.5","lng":2})", nullptr },
        { "marker", R"({"lat":1,"lng":2,"label":null,"color":"#f00","extra":[1]})",
          R"({"lat":1.0,"lng":2.0,"color":"#f00"})" },
        { "map", R"({"markers":[]})", R"({"markers":[]})" },
        { "map", R"({})", nullptr },
        { "map", R"({"markers":[{"lat":1}]})", nullptr },
        // Timer, gauge, link, code.
        { "timer", R"({"target":1700000000.5,"mode":"elapsed"})",
          R"({"target":1700000000.5,"mode":"elapsed"})" },
        { "timer", R"({"target":"soon"})", nullptr },
        { "gauge", R"({"value":3})", R"({"value":3.0})" },
        { "gauge", R"({"max":5})", nullptr },
        { "gauge", R"({"value":3,"max":10,"min":-1,"unit":"%"})",
          R"({"value":3,"max":10,"min":-1,"unit":"%"})" },
        { "gauge", R"({"value":3,"unit":7})", nullptr },
        { "link", R"({"url":"https://x","extra":true})", R"({"url":"https://x"})" },
        { "link", R"({"label":"x"})", nullptr },
        { "code", R"({"source":"a\nb","language":"swift"})", R"({"source":"a\nb","language":"swift"})" },
        // Checklist rows: booleans only from true/false.
        { "checklist", R"({"text":"t","completed":true})", R"({"text":"t","completed":true})" },
        { "checklist", R"({"text":"t","completed":1})", nullptr },
        { "checklist", R"({"text":"t"})", nullptr },
        // Log avatars: key "id" both ways; "identifier" is not a key.
        { "avatar", R"({"id":"bot","identifier":"x"})", R"({"id":"bot"})" },
        { "avatar", R"({"identifier":"x"})", nullptr },
        { "log",
          R"({"message":"m","timestamp":"t","level":"warn","tag":"ALERT","tagColor":"#fff","from":{"id":"a"},"to":{"id":"b","color":"red","avatar":"p"}})",
          R"({"message":"m","timestamp":"t","level":"warn","tag":"ALERT","tagColor":"#fff","from":{"id":"a"},"to":{"id":"b","color":"red","avatar":"p"}})" },
        { "log", R"({"message":"m","from":{"color":"red"}})", nullptr },
        { "log", R"({"message":"m","timestamp":12})", nullptr },
        // Menu rows and menus: every flag and the level are required; sizes are integers.
        { "menuItem", menuSize12.c_str(), menuSize12.c_str() },
        { "menuItem", menuFull.c_str(), menuFull.c_str() },
        { "menuItem", menuSize125.c_str(), nullptr },
        { "menuItem", menuNoAlternate.c_str(), nullptr },
        { "menu", menuWithRow.c_str(), menuWithRow.c_str() },
        { "menu", menuWithoutHeaderCount.c_str(), nullptr },
        { "menu", R"({"items":[],"headerItemCount":0})", R"({"items":[],"headerItemCount":0})" },
    };

    // Each case goes through its named reader and is compared with the written JSON, or with a
    // failure when the expected text is nullptr.
    payloadcases::expectCases(readers(), cases);
}

TEST(ValuePayloads, ErrorsNameThePathToTheFailingValue)
{
    try {
        // The second argument is the path of this value in its document; the error extends it with
        // each key and index down to the failing field, here the second marker's lng.
        MapData::fromJson(json::parse(R"({"markers":[{"lat":1,"lng":2},{"lat":1,"lng":"x"}]})"),
                          "items[3].value");
        // Reached only when no DecodeError is thrown.
        FAIL() << "expected a decoding error";
    } catch (const DecodeError &e) {
        EXPECT_EQ(e.path(), "items[3].value.markers[1].lng");
    }
}

TEST(ValuePayloads, RowIdentities)
{
    // The id joins latitude and longitude in the same form text::shortestDouble writes, so 1
    // becomes 1.0 and 0.00001 becomes 1e-05.
    EXPECT_EQ((MapMarker { 52.52, 13.405, {}, {}, {} }.id()), "52.52,13.405");
    EXPECT_EQ((MapMarker { 1, 2, {}, {}, {} }.id()), "1.0,2.0");
    EXPECT_EQ((MapMarker { 0.00001, -0.5, {}, {}, {} }.id()), "1e-05,-0.5");

    // The id is the timestamp, a hyphen and the first 20 characters of the message; with no
    // timestamp the id begins with the hyphen.
    LogEntry line;
    line.message = "abcdefghijklmnopqrstuvwxy"; // 25 characters
    EXPECT_EQ(line.id(), "-abcdefghijklmnopqrst");
    line.timestamp = "12:00";
    line.message = "short";
    EXPECT_EQ(line.id(), "12:00-short");
    // Cut after 20 user-perceived characters, never inside one ("e" + combining acute).
    std::string accented;
    for (int i = 0; i < 25; ++i)
        accented += "e\u0301";
    line.message = accented;
    line.timestamp.reset();
    // Each e plus U+0301 is three bytes, one for e and two for the mark, so 20 clusters are the
    // first 60 bytes.
    EXPECT_EQ(line.id(), "-" + accented.substr(0, 20 * 3));

    MenuItemData row;
    row.title = "Deploy";
    row.submenuLevel = 2;
    row.isSeparator = true;
    // Title, level and separator flag, joined by hyphens.
    EXPECT_EQ(row.id(), "Deploy-2-true");

    const ChecklistItem a { "milk", false };
    const ChecklistItem b { "milk", true };
    // The id leaves out completed, yet equality covers it, and equal rows hash equally.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (ChecklistItem { "milk", false }));
    EXPECT_EQ(std::hash<ChecklistItem> {}(a), std::hash<ChecklistItem> {}(ChecklistItem { "milk", false }));

    EXPECT_EQ((LogAvatar { "bot", {}, {} }.id()), "bot");
}

TEST(ValuePayloads, MenuEqualityCoversEveryField)
{
    MenuData a;
    a.items.push_back(MenuItemData { "x", {}, {}, {}, {}, {}, 12, {}, 0, false, false, false, false });
    // Each change below starts again from a copy of a, so only one field differs per comparison.
    MenuData b = a;
    EXPECT_EQ(a, b);
    b.compact = false;
    EXPECT_NE(a, b); // absent differs from false
    b = a;
    b.items[0].showInMenuBarOnly = true;
    EXPECT_NE(a, b);
    b = a;
    b.headerItemCount = 1;
    EXPECT_NE(a, b);
}
