/*
 * Checks that push JSON decodes into PushData, PushItem and WebSocketMessage records and writes
 * back. Fields keep the JSON kind they arrive with, and any wrong-typed or incomplete nested
 * record fails the whole decode with a DecodeError whose message starts with the path to the bad
 * field. Action lists are capped on decode, and PushText reads long texts while skipping actions
 * no list would keep. WebSocketMessage accepts only four exact verbs, and only a push that has a
 * card converts to PushData.
 */
#include "model/Json.h"
#include "model/records/PushData.h"
#include "model/records/PushText.h"
#include "model/records/PushItem.h"
#include "model/records/WebSocketMessage.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

PushData decode(const char *text)
{
    // Throws DecodeError when the text doesn't fit the record; the helper below depends on that.
    return PushData::fromJson(json::parse(text));
}

// Returns the error message, or "(decoded)" when nothing was thrown; exceptions of any other type
// pass through to the test.
std::string describeFailure(const char *text)
{
    try {
        decode(text);
    } catch (const DecodeError &e) {
        return e.what();
    }
    return "(decoded)";
}

} // namespace

TEST(PushData, EmptyObjectGivesEmptyCardAndNothingElse)
{
    // Nulls count as absent and unknown keys are ignored. Only "card" is written back, as an empty
    // string, even when it was null.
    for (const char *text : { "{}", R"({"card":null,"value":null,"items":null,"unknown":[1]})" }) {
        PushData p = decode(text);
        EXPECT_EQ(p, PushData {}) << text;
        EXPECT_EQ(json::dump(toJson(p)), R"({"card":""})") << text;
    }
}

TEST(PushData, ReadsEveryFieldAndWritesItBack)
{
    const char *text = R"({"card":"c","workspace_id":"w","items":[{"type":"number","value":1}],"value":2.5,)"
                       R"("title":"T","type":"gauge","format":"F","columns":3,"menuBar":true,)"
                       R"("menuBarBackground":"red","notification":{"title":"N","body":"B"},)"
                       R"("actions":[{"id":"a","label":"L","exec":{"type":"http"}}]})";
    PushData p = decode(text);
    EXPECT_EQ(p.card, "c");
    EXPECT_EQ(p.workspace_id, "w");
    ASSERT_TRUE(p.items);
    ASSERT_EQ(p.items->size(), 1u);
    // The item's value stays an integer here and the push's value stays a double.
    EXPECT_EQ(*p.items->at(0).value.integer(), 1);
    ASSERT_TRUE(p.value);
    EXPECT_DOUBLE_EQ(*p.value->number(), 2.5);
    EXPECT_EQ(p.columns, 3);
    EXPECT_EQ(p.menuBar, true);
    EXPECT_EQ(p.notification->title, "N");
    EXPECT_EQ(p.actions->at(0).id, "a");
    // Writing back gives the input object exactly, with no field added, dropped or retyped, and
    // decoding that output gives an equal record.
    EXPECT_EQ(json::parse(json::dump(toJson(p))), json::parse(text));
    EXPECT_EQ(PushData::fromJson(toJson(p)), p);
}

TEST(PushData, KeepsValueKindsAsWritten)
{
    // A value keeps the kind it was written with: "3" stays a string and 3 stays an integer, not a
    // double.
    EXPECT_EQ(decode(R"({"value":3})").value->kind(), AnyCodable::Kind::Integer);
    EXPECT_EQ(decode(R"({"value":3.5})").value->kind(), AnyCodable::Kind::Double);
    EXPECT_EQ(decode(R"({"value":"3"})").value->kind(), AnyCodable::Kind::String);
    EXPECT_EQ(decode(R"({"value":true})").value->kind(), AnyCodable::Kind::Bool);
}

TEST(PushData, AnyWrongKindOrBrokenNestedRecordFailsTheWholePush)
{
    struct Case
    {
        // The path the message must begin with. The empty path in the first row matches any
        // message, so that row checks only that a non-object fails.
        const char *text;
        const char *path; // where the error points
    } cases[] = {
        { "[]", "" },
        { R"({"card":5})", "card" },
        { R"({"columns":"3"})", "columns" },
        { R"({"columns":2.5})", "columns" },
        { R"({"menuBar":1})", "menuBar" },
        { R"({"menuBar":"true"})", "menuBar" },
        { R"({"items":{}})", "items" },
        { R"({"items":[{"type":"text","value":1},{"title":"x","value":1}]})", "items[1].type" },
        { R"({"items":[{"type":"text"}]})", "items[0].value" },
        { R"({"items":[{"type":7,"value":1}]})", "items[0].type" },
        { R"({"items":[{"type":"text","value":1,"sparkline":[1,"2"]}]})", "items[0].sparkline[1]" },
        { R"({"items":[{"type":"text","value":1,"diff":{"additions":1}}]})", "items[0].diff.deletions" },
        { R"({"items":[{"type":"text","value":1,"rules":[{}]}]})", "items[0].rules[0]" },
        { R"({"items":[{"type":"text","value":1,"actions":[{"id":"a","label":"b"}]}]})",
          "items[0].actions[0].exec" },
        { R"({"notification":{"title":"t"}})", "notification.body" },
        { R"({"actions":[{"id":"a","label":"b","style":"loud","exec":{"type":"x"}}]})", "actions[0].style" },
    };
    for (const auto &c : cases) {
        // The message is checked with rfind at position 0, so the expected path must be its
        // prefix, and a decode that doesn't fail can't match.
        std::string what = describeFailure(c.text);
        EXPECT_NE(what, "(decoded)") << c.text;
        EXPECT_EQ(what.rfind(c.path, 0), 0u) << c.text << " -> " << what;
    }
}

TEST(PushData, KeepsEightActionsAListAndSixtyFourACardItsOwnFirst)
{
    // Builds a list of count valid actions with ids a<from>, a<from+1> and so on.
    const auto actions = [](int count, int from = 0) {
        Json list = Json::array();
        for (int i = from; i < from + count; ++i)
            list.push_back(Json { { "id", "a" + std::to_string(i) }, { "label", "A" }, { "exec", { { "type", "http" } } } });
        return list;
    };
    const auto itemWith = [&](int count) {
        return Json { { "id", "i" }, { "title", "I" }, { "type", "number" }, { "value", 1 }, { "actions", actions(count) } };
    };
    struct Case
    {
        const char *name;
        // -1 leaves the card with no "actions" key at all.
        int cardActions; // -1: none
        std::vector<int> itemActions;
        std::size_t keptOnCard;
        std::vector<std::size_t> keptOnItems;
    };
    // Each list keeps at most eight actions, and a push keeps at most sixty-four, the card's own
    // first. With 8 on the card plus nine items of 8, the card and seven items use 64, so the last
    // two items get 0. Eleven items of 7 with none on the card give 63 after nine items, so the
    // tenth keeps 1 and the eleventh keeps 0.
    const std::vector<Case> cases = {
        { "underEveryBound", 3, { 2, 0 }, 3, { 2, 0 } },
        { "longListsCut", 20, { 20 }, 8, { 8 } },
        { "itemsShareWhatTheCardLeaves", 8, std::vector<int>(9, 8), 8, { 8, 8, 8, 8, 8, 8, 8, 0, 0 } },
        { "theBudgetRunsOutMidItem", -1, std::vector<int>(9, 7), 0, { 7, 7, 7, 7, 7, 7, 7, 7, 7 } },
        { "andLaterItemsGetNone", -1, std::vector<int>(11, 7), 0, { 7, 7, 7, 7, 7, 7, 7, 7, 7, 1, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json push = Json { { "card", "c" }, { "items", Json::array() } };
        if (c.cardActions >= 0)
            push["actions"] = actions(c.cardActions);
        for (int count : c.itemActions)
            push["items"].push_back(itemWith(count));
        const PushData decoded = PushData::fromJson(push);
        EXPECT_EQ(decoded.actions ? decoded.actions->size() : 0, c.keptOnCard);
        ASSERT_TRUE(decoded.items);
        std::vector<std::size_t> kept;
        for (const PushItem &item : *decoded.items)
            kept.push_back(item.actions ? item.actions->size() : 0);
        EXPECT_EQ(kept, c.keptOnItems);
        // The first ones are kept, in order.
        if (decoded.actions && !decoded.actions->empty()) {
            // The ids run a0, a1 and so on, so the last kept id being a<size-1> shows the first
            // actions were kept, in order.
            EXPECT_EQ(decoded.actions->back().id, "a" + std::to_string(decoded.actions->size() - 1));
        }
    }
    // An action past the bound is read all the same: a broken one there fails the push.
    Json broken = actions(8);
    // The ninth action lacks a string id. It lies past the cap of eight, yet the decode still
    // fails.
    broken.push_back(Json { { "id", 5 } });
    EXPECT_THROW(PushData::fromJson(Json { { "card", "c" }, { "actions", broken } }), DecodeError);
}

// Reading a push's text leaves the excess actions out as it reads: the JSON holds only what a
// list keeps, nothing else is touched, and the push decodes as from the whole text.
TEST(PushData, ReadingItsTextSkipsOnlyTheActionsNoListKeeps)
{
    // Builds the text of count valid actions. extra is pasted raw before the closing bracket,
    // which lets a row add broken entries.
    const auto actions = [](int count, const std::string &extra = {}) {
        std::string out = "[";
        for (int i = 0; i < count; ++i)
            out += (i ? "," : "") + std::string(R"({"id":"a)") + std::to_string(i) + R"(","label":"A","exec":{"type":"http"}})";
        return out + extra + "]";
    };
    struct Case
    {
        const char *name;
        std::string text;
        // The sizes of the card's actions and of each item's in the JSON read; -1: absent.
        int cardActions;
        std::vector<int> itemActions;
    };
    const std::vector<Case> cases = {
        { "long lists cut", R"({"card":"c","actions":)" + actions(20) + R"(,"items":[{"title":"t","actions":)" + actions(9) + "}]}", 8, { 8 } },
        { "short lists kept", R"({"card":"c","actions":)" + actions(3) + R"(,"items":[{"title":"t","actions":[]}]})", 3, { 0 } },
        // Kept past the share, so that the push fails with it; the rest after it is not read.
        { "a broken action past the share", R"({"card":"c","actions":)" + actions(8, R"(,{"id":5},7,[1])") + "}", 9, {} },
        { "actions elsewhere untouched", R"({"card":"c","items":[{"title":"t","value":{"actions":)" + actions(12) + R"(}}],"x":{"actions":)" + actions(12) + "}}", -1, { -1 } },
        { "actions that are no list", R"({"card":"c","actions":{"a":1},"items":[{"title":"t","actions":"x"}]})", -1, { -1 } },
        { "a broken action within the share", R"({"card":"c","actions":)" + actions(2, R"(,{"id":5})") + "}", 3, {} },
    };
    // Short texts are read whole; the filter reads the long ones.
    const std::string pad = R"({"pad":")" + std::string(PushText::kWholeTextBytes, ' ') + R"(",)";
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the leading "{" with the padded opening pushes each text past kWholeTextBytes,
        // so the filtering reader runs instead of the whole-text one.
        c.text.replace(0, 1, pad);
        const Json read = PushText::read(c.text).json();
        // -1 stands both for a missing key and for an "actions" value that isn't an array.
        const auto size = [](const Json &list) { return list.is_array() ? static_cast<int>(list.size()) : -1; };
        EXPECT_EQ(read.contains("actions") ? size(read["actions"]) : -1, c.cardActions);
        std::vector<int> items;
        for (const Json &item : read.value("items", Json::array()))
            items.push_back(item.contains("actions") ? size(item["actions"]) : -1);
        EXPECT_EQ(items, c.itemActions);
        // Everything but the skipped actions is as the whole text has it.
        const Json whole = json::parse(c.text);
        EXPECT_EQ(read.value("x", Json()), whole.value("x", Json()));
        std::optional<PushData> fromRead, fromWhole;
        // A DecodeError leaves the optional empty, so the comparison below holds when both texts
        // fail, or when both decode to equal records.
        try { fromRead = PushData::fromJson(read); } catch (const DecodeError &) {}
        try { fromWhole = PushData::fromJson(whole); } catch (const DecodeError &) {}
        EXPECT_EQ(fromRead, fromWhole);
    }
    // Text cut off inside the actions array, and a NUL byte after a complete object, must both
    // fail to read.
    EXPECT_THROW(PushText::read(R"({"card":"c","actions":[)"), DecodeError);
    EXPECT_THROW(PushText::read(std::string(R"({"card":"c"})") + '\0'), DecodeError);
}

TEST(PushItem, NullValueIsKeptAndWrittenBack)
{
    // A null value is stored as null rather than dropped, and is written back as "value":null.
    PushItem item = PushItem::fromJson(json::parse(R"({"type":"text","value":null})"));
    EXPECT_TRUE(item.value.isNull());
    EXPECT_EQ(json::dump(toJson(item)), R"({"type":"text","value":null})");
}

TEST(PushItem, EveryFieldSurvivesARoundTrip)
{
    // The type "anything" decodes on the record path, so the kind isn't checked here. The rule
    // needs all five fields, since an empty rule fails the push above.
    const char *text =
        R"({"id":"i","title":"t","subtitle":"s","type":"anything","value":{"a":[1,2.5]},"icon":"ic",)"
        R"("emoji":"e","color":"c","iconColor":"ic2","menuBar":false,"menuBarBackground":"b",)"
        R"("menuBarText":"mt","menuBarIcon":"mi","rightLabel":"r","format":"f","level":"warning",)"
        R"("rules":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","conditions":[],"conditionMode":"all",)"
        R"("action":{},"enabled":true}],"displayMode":"d","sparkline":[1.5,2],"sparklineColor":"sc",)"
        R"("sparklineHeight":12.5,"diff":{"additions":1,"deletions":2},"image":"im",)"
        R"("actions":[{"id":"a","label":"L","exec":{"type":"script"}}]})";
    const Json in = json::parse(text);
    PushItem item = PushItem::fromJson(in);
    const Json out = toJson(item);
    // Each input key must appear in the output and the sizes must match, so no field is lost or
    // added.
    for (const auto &[key, value] : in.items())
        EXPECT_TRUE(out.contains(key)) << key;
    EXPECT_EQ(out.size(), in.size());
    EXPECT_EQ(PushItem::fromJson(out), item);
}

TEST(WebSocketMessage, DecodesTheFourVerbsExactly)
{
    // Keys the message doesn't carry, like "other", are dropped when written back, and only "push"
    // converts to PushData.
    for (const char *verb : { "push", "subscribe", "unsubscribe", "list" }) {
        Json j = { { "action", verb }, { "card", "c" }, { "other", 1 } };
        WebSocketMessage m = WebSocketMessage::fromJson(j);
        EXPECT_EQ(rawValue(m.action), verb);
        EXPECT_EQ(m.toPushData().has_value(), std::string(verb) == "push") << verb;
        EXPECT_EQ(json::dump(toJson(m)), json::dump(Json { { "action", verb }, { "card", "c" } }));
    }
    // The verb must be present, a string, and spelled exactly. A push is also checked as a push on
    // decode, so a string "columns" or an empty item fails the whole message.
    for (const char *bad : { "{}", R"({"action":"PUSH"})", R"({"action":null})", R"({"action":1})",
                             R"({"action":"push","columns":"2"})", R"({"action":"push","items":[{}]})" })
        EXPECT_THROW(WebSocketMessage::fromJson(json::parse(bad)), DecodeError) << bad;
}

TEST(WebSocketMessage, PushConvertsOnlyWithACardAndDropsWhatMessagesDoNotCarry)
{
    auto convert = [](const char *text) {
        return WebSocketMessage::fromJson(json::parse(text)).toPushData();
    };

    // A push carrying a card converts, keeping card, value, title, type, format and columns. It
    // drops notification, menuBar, actions and workspace_id, which expected leaves unset.
    auto p = convert(R"({"action":"push","card":"c","value":42,"columns":2,"title":"T","type":"number",)"
                     R"("format":"F","notification":{"title":"n","body":"b"},"menuBar":true,)"
                     R"("actions":[{"id":"a","label":"L","exec":{"type":"x"}}],"workspace_id":"w"})");
    ASSERT_TRUE(p);
    PushData expected;
    expected.card = "c";
    expected.value = AnyCodable(42);
    expected.title = "T";
    expected.type = "number";
    expected.format = "F";
    expected.columns = 2;
    EXPECT_EQ(*p, expected);

    // A push with no card converts to nothing, while an empty card string counts as present and
    // converts, keeping its empty items list.
    EXPECT_FALSE(convert(R"({"action":"push","items":[]})"));
    auto empty = convert(R"({"action":"push","card":"","items":[]})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->card, "");
    EXPECT_EQ(empty->items, std::vector<PushItem> {});
}
