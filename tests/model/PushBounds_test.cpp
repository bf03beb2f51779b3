#include "model/Json.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace quillpane;

namespace {

Json actions(std::size_t count)
{
    Json out = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({ { "id", "a" + std::to_string(i) }, { "label", "Go" }, { "exec", { { "type", "http" } } } });
    return out;
}

Json rows(std::size_t count)
{
    Json out = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({ { "text", "row " + std::to_string(i) } });
    return out;
}

Json item(Json value, const std::string &type = "text")
{
    return { { "type", type }, { "value", std::move(value) } };
}

// A push built without any road's decoding bounds, as a road that builds one from its own
// fields would hand it over.
PushData unbounded(const Json &push)
{
    PushData p = PushData::fromJson(Json { { "card", push.value("card", "c") } });
    if (push.contains("value"))
        p.value = AnyCodable::fromJson(push["value"]);
    if (push.contains("title"))
        p.title = push["title"].get<std::string>();
    if (push.contains("actions")) {
        p.actions.emplace();
        for (const Json &a : push["actions"])
            p.actions->push_back(CardAction::fromJson(a));
    }
    if (push.contains("items")) {
        p.items.emplace();
        for (const Json &i : push["items"]) {
            PushItem pushed = PushItem::fromJson(i, {}, 1000);
            if (i.contains("actions")) {
                pushed.actions.emplace();
                for (const Json &a : i["actions"])
                    pushed.actions->push_back(CardAction::fromJson(a));
            }
            p.items->push_back(std::move(pushed));
        }
    }
    return p;
}

std::size_t actionCount(const PushData &p)
{
    std::size_t total = p.actions ? p.actions->size() : 0;
    if (p.items)
        for (const PushItem &i : *p.items)
            total += i.actions ? i.actions->size() : 0;
    return total;
}

} // namespace

// What a card keeps of one push, each bound at its edge; a push within them is kept whole.
TEST(PushBounds, CutsEachKindOfExcessAndNothingElse)
{
    const std::string longText(pushbounds::kMaxTextBytes + 10, 'x');
    // What a cut text keeps before its mark.
    const std::size_t keep = pushbounds::kMaxTextBytes - pushbounds::kCutMark.size();
    // "é" is two bytes: the cut falls in the middle of it and moves before it.
    const std::string accents = std::string(keep - 1, 'a') + "\xC3\xA9" + "tail";
    const std::string picture = "data:image/png;base64," + std::string(pushbounds::kMaxPictureBytes, 'A');
    const std::string smallPicture = "data:image/png;base64," + std::string(pushbounds::kMaxTextBytes * 4, 'A');
    Json manyItems = Json::array();
    for (std::size_t i = 0; i < pushbounds::kMaxItems + 5; ++i)
        manyItems.push_back(item(static_cast<int>(i), "number"));
    Json twentyWithEight = Json::array();
    for (int i = 0; i < 20; ++i)
        twentyWithEight.push_back(Json { { "type", "text" }, { "value", "v" }, { "actions", actions(8) } });
    Json nested = Json::array(); // 20 arrays of 1,000: past the whole value's share
    for (int i = 0; i < 20; ++i)
        nested.push_back(rows(pushbounds::kMaxElements));

    struct Case
    {
        const char *name;
        Json push;
        bool within;
        std::function<void(const PushData &)> check;
    };
    // The cases whose value's entries (the value as an array, or an array member of it) are cut.
    const std::set<std::string> entriesCut = { "a list keeps its first rows", "a map keeps its first markers",
                                               "nested arrays share the value's bound" };
    const std::vector<Case> cases = {
        { "a push within every bound", { { "items", Json::array({ item("v"), item(rows(3), "list") }) } }, true,
          [](const PushData &p) { EXPECT_EQ(p.items->at(1).value.array()->size(), 3u); } },
        { "a long text is cut and marked", { { "items", Json::array({ item(longText) }) } }, false,
          [&](const PushData &p) {
              EXPECT_EQ(*p.items->at(0).value.string(),
                        std::string(keep, 'x') + std::string(pushbounds::kCutMark));
          } },
        { "never inside a character", { { "value", accents } }, false,
          [&](const PushData &p) {
              EXPECT_EQ(*p.value->string(),
                        std::string(keep - 1, 'a') + std::string(pushbounds::kCutMark));
          } },
        { "a picture keeps more than a text", { { "items", Json::array({ item(smallPicture, "image") }) } }, true,
          [&](const PushData &p) { EXPECT_EQ(*p.items->at(0).value.string(), smallPicture); } },
        { "but not more than its own bound", { { "items", Json::array({ item(picture, "image") }) } }, false,
          [&](const PushData &p) {
              EXPECT_EQ(p.items->at(0).value.string()->size(), pushbounds::kMaxPictureBytes);
          } },
        { "an item's own texts", { { "items", Json::array({ Json { { "type", "text" }, { "value", "v" }, { "title", longText } } }) } },
          false, [&](const PushData &p) { EXPECT_LT(p.items->at(0).title->size(), longText.size()); } },
        { "a list keeps its first rows", { { "items", Json::array({ item(rows(pushbounds::kMaxElements + 50), "list") }) } }, false,
          [](const PushData &p) {
              const auto &kept = *p.items->at(0).value.array();
              ASSERT_EQ(kept.size(), pushbounds::kMaxElements);
              EXPECT_EQ(*kept.back().object()->at("text").string(), "row 999");
          } },
        { "a map keeps its first markers", { { "value", { { "markers", rows(pushbounds::kMaxElements + 1) } } } }, false,
          [](const PushData &p) {
              EXPECT_EQ(p.value->object()->at("markers").array()->size(), pushbounds::kMaxElements);
          } },
        { "an array deeper in a row is no cut of the rows",
          { { "items", Json::array({ item(Json::array({ { { "text", "a" }, { "tags", rows(pushbounds::kMaxElements + 1) } } }), "list") }) } },
          false, [](const PushData &p) { EXPECT_EQ(p.items->at(0).value.array()->size(), 1u); } },
        { "nested arrays share the value's bound", { { "value", nested } }, false,
          [](const PushData &p) {
              std::size_t total = 0;
              for (const AnyCodable &inner : *p.value->array())
                  total += 1 + inner.array()->size();
              EXPECT_EQ(total, pushbounds::kMaxValueElements);
          } },
        { "a card keeps its first items", { { "items", manyItems } }, false,
          [](const PushData &p) {
              ASSERT_EQ(p.items->size(), pushbounds::kMaxItems);
              EXPECT_EQ(*p.items->back().value.integer(), static_cast<std::int64_t>(pushbounds::kMaxItems - 1));
          } },
        { "the card's actions, then its items' from what is left", { { "actions", actions(10) }, { "items", twentyWithEight } },
          false,
          [](const PushData &p) {
              EXPECT_EQ(p.actions->size(), CardAction::kMaxPerList);
              EXPECT_EQ(actionCount(p), CardAction::kMaxPerCard);
              EXPECT_EQ(p.items->at(6).actions->size(), 8u);
              EXPECT_EQ(p.items->at(7).actions->size(), 0u);
          } },
        { "twenty items of eight actions, as a WebSocket message carried them", { { "items", twentyWithEight } }, false,
          [](const PushData &p) { EXPECT_EQ(actionCount(p), CardAction::kMaxPerCard); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PushData p = unbounded(c.push);
        EXPECT_EQ(pushbounds::isWithin(p), c.within);
        const PushData before = p;
        pushbounds::apply(p);
        EXPECT_TRUE(pushbounds::isWithin(p));
        if (c.within) {
            EXPECT_EQ(p, before);
        }
        c.check(p);
        // Marked where the entries were cut, so a view can say that more were sent.
        bool marked = p.valueCut;
        if (p.items)
            for (const PushItem &i : *p.items)
                marked = marked || i.valueCut;
        EXPECT_EQ(marked, entriesCut.count(c.name) == 1);
    }
}

// The roads that read a push's text leave out, as they read, exactly what the card would not
// keep: what they decode is within the bounds and keeps what the bounds keep.
TEST(PushBounds, ReadingAPushTextAgreesWithTheBounds)
{
    const std::string longText(pushbounds::kMaxTextBytes * 3, 'y');
    Json manyItems = Json::array();
    for (std::size_t i = 0; i < pushbounds::kMaxItems + 3; ++i)
        manyItems.push_back(Json { { "type", "text" }, { "value", i < 3 ? longText : "v" }, { "actions", actions(9) } });
    Json markers = Json::array();
    for (std::size_t i = 0; i < pushbounds::kMaxElements * 3; ++i)
        markers.push_back({ { "lat", double(i) * 0.001 }, { "lng", 1 }, { "label", "m" + std::to_string(i) } });
    Json thirteenTables = Json::array(); // the whole value's share runs out inside the twelfth
    for (int i = 0; i < 13; ++i)
        thirteenTables.push_back(rows(900));
    const std::vector<Json> pushes = {
        { { "card", "c" }, { "items", Json::array({ item(thirteenTables, "table") }) } },
        { { "card", "c" }, { "items", manyItems }, { "actions", actions(12) } },
        { { "card", "c" }, { "items", Json::array({ item({ { "markers", markers } }, "map") }) } },
        { { "card", "c" }, { "value", rows(5000) }, { "type", "list" }, { "title", longText } },
        { { "card", "c" }, { "items", Json::array({ item(Json::array({ rows(900), rows(900), longText }), "table") }) } },
        { { "card", longText.substr(0, 10) }, { "items", Json::array({ Json { { "type", "text" }, { "value", "v" }, { std::string(pushbounds::kMaxTextBytes + 1, 'k'), 1 } } }) } },
    };
    for (const Json &push : pushes) {
        const std::string text = json::dump(push);
        PushData read = PushData::fromJson(PushData::parseText(text));
        PushData whole = PushData::fromJson(json::parse(text));
        pushbounds::apply(whole);
        // A value's entries keep one element past their share as they are read, so that the
        // card store's bounds, cutting it again, mark the value as cut as they do for a text
        // read whole.
        const PushData asRead = read;
        pushbounds::apply(read);
        EXPECT_TRUE(pushbounds::isWithin(read));
        EXPECT_EQ(read, whole);
        // The same push carried inside another document, as an MCP call carries its arguments.
        const Json call = PushData::parseText(json::dump(Json { { "method", "tools/call" },
                                                                { "params", { { "arguments", push } } } }),
                                              { "params", "arguments" });
        EXPECT_EQ(PushData::fromJson(call["params"]["arguments"]), asRead);
    }
}
