#include "model/Json.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"
#include "model/records/PushText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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
    Json bare = push;
    bare.erase("actions");
    if (bare.contains("items"))
        for (Json &i : bare["items"])
            if (i.is_object())
                i.erase("actions");
    PushData p = PushData::fromJson(bare);
    const auto allActions = [](const Json &list) {
        std::vector<CardAction> out;
        for (const Json &a : list)
            out.push_back(CardAction::fromJson(a));
        return out;
    };
    if (push.contains("actions"))
        p.actions = allActions(push["actions"]);
    if (push.contains("items"))
        for (std::size_t i = 0; i < push["items"].size(); ++i)
            if (push["items"][i].contains("actions"))
                p.items->at(i).actions = allActions(push["items"][i]["actions"]);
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

namespace {

// A field of the table given `value`, in a push that is otherwise within every bound.
Json pushWith(const pushbounds::Field &field, Json value)
{
    Json push = { { "card", "c" } };
    switch (field.record) {
    case pushbounds::Record::push:
        push[std::string(field.key)] = std::move(value);
        break;
    case pushbounds::Record::item: {
        Json one = item("v");
        one[std::string(field.key)] = std::move(value);
        push["items"] = Json::array({ one });
        break;
    }
    case pushbounds::Record::notification: {
        Json n = { { "title", "t" }, { "body", "b" } };
        n[std::string(field.key)] = std::move(value);
        push["notification"] = n;
        break;
    }
    }
    return push;
}

Json elementOf(pushbounds::Element element, std::size_t i)
{
    switch (element) {
    case pushbounds::Element::item:
        return item(static_cast<int>(i), "number");
    case pushbounds::Element::action:
        return actions(1)[0];
    case pushbounds::Element::rule:
        return { { "id", "6F9619FF-8B86-D011-B42D-00C04FC964FF" }, { "conditions", Json::array() },
                 { "conditionMode", "all" }, { "action", Json::object() }, { "enabled", true } };
    case pushbounds::Element::number:
        return 1.5;
    default:
        return nullptr;
    }
}

Json listOf(pushbounds::Element element, std::size_t count)
{
    Json out = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(elementOf(element, i));
    return out;
}

struct Edge
{
    std::string name;
    Json push;
    bool within;
};

// Pushes at both sides of every bound, wherever kFields puts one: exactly at the bound (kept
// whole) and one past it (cut).
std::vector<Edge> edgesOfEveryBound()
{
    using namespace pushbounds;
    std::vector<Edge> edges;
    const auto both = [&](const std::string &name, const std::function<Json(std::size_t past)> &make) {
        edges.push_back({ name + " at its bound", make(0), true });
        edges.push_back({ name + " past its bound", make(1), false });
    };
    for (const Field &f : kFields) {
        const std::string name = std::string(f.key) + " of a " +
            (f.record == Record::push ? "push" : f.record == Record::item ? "item" : "notification");
        switch (f.cut) {
        case Cut::text:
        case Cut::value:
            both(name + ", a text", [&](std::size_t past) {
                return pushWith(f, std::string(limit(Bound::textBytes) + past, 't'));
            });
            // Every text meets the same picture bound; it is tried where pictures are pushed.
            if (f.cut == Cut::value || f.key == "image")
                both(name + ", a picture", [&](std::size_t past) {
                    return pushWith(f, "data:" + std::string(limit(Bound::pictureBytes) - 5 + past, 'p'));
                });
            if (f.cut == Cut::text)
                break;
            both(name + ", a list", [&](std::size_t past) { return pushWith(f, rows(limit(Bound::listElements) + past)); });
            both(name + ", nested lists", [&](std::size_t past) {
                // Ten lists: ten elements, and those inside them.
                Json lists = Json::array();
                const std::size_t inner = limit(Bound::valueElements) / 10 - 1;
                for (int i = 0; i < 10; ++i)
                    lists.push_back(rows(inner + (i == 9 ? past : 0)));
                return pushWith(f, lists);
            });
            both(name + ", a key", [&](std::size_t past) {
                return pushWith(f, Json { { std::string(limit(Bound::textBytes) + past, 'k'), 1 } });
            });
            break;
        case Cut::list:
            both(name, [&](std::size_t past) { return pushWith(f, listOf(f.element, limit(f.bound) + past)); });
            break;
        case Cut::record:
            break; // its own fields have rows
        }
    }
    // The card's actions in all: each item keeps its own list's share.
    both("actions of a card in all", [](std::size_t past) {
        Json items = Json::array();
        const std::size_t perList = limit(Bound::actionsPerList);
        for (std::size_t i = 0; i < limit(Bound::actionsPerCard) / perList + past; ++i)
            items.push_back(Json { { "type", "text" }, { "value", "v" }, { "actions", actions(perList) } });
        return Json { { "card", "c" }, { "items", items } };
    });
    return edges;
}

} // namespace

// One table drives every bound on every path: the card store's check (isWithin) and cut
// (apply), and the reading of a push's text, agree on pushes at both sides of each bound the
// table holds. A bound changed in the table moves these pushes with it.
TEST(PushBounds, EveryPathKeepsWhatTheTableSays)
{
    // Long enough that the text is read past the bounds, not whole.
    const std::string pad(PushText::kWholeTextBytes, ' ');
    for (const Edge &edge : edgesOfEveryBound()) {
        SCOPED_TRACE(edge.name);
        const PushData whole = unbounded(edge.push);
        EXPECT_EQ(pushbounds::isWithin(whole), edge.within);
        PushData cut = whole;
        pushbounds::apply(cut);
        EXPECT_TRUE(pushbounds::isWithin(cut));
        EXPECT_EQ(cut == whole, edge.within);

        Json padded = edge.push;
        padded["pad"] = pad;
        // What is read goes through the card store's cut as every push does: a value's
        // entries keep one element past their share as they are read, so that the cut marks
        // the value as cut (its count badge says so) as it does for a text read whole.
        PushData read = PushData::fromText(json::dump(padded));
        pushbounds::apply(read);
        EXPECT_EQ(read, cut);
        EXPECT_EQ(read.valueCut, cut.valueCut);
        // The same push inside another document, as an MCP call carries it.
        const PushText call = PushText::read(
            json::dump(Json { { "method", "tools/call" }, { "params", { { "arguments", padded } } } }),
            { { "params", "arguments" }, {}, {} });
        PushData fromCall = PushData::fromJson(call.json()["params"]["arguments"]);
        fromCall.cuts = call.cuts(); // as the MCP tool hands them on
        pushbounds::apply(fromCall);
        EXPECT_EQ(fromCall, read);
    }
}

// Leaving the excess out as a text is read is no excuse for letting a fault through: a fault
// anywhere fails the whole push, and the message names its place in the text.
TEST(PushBounds, AFaultPastABoundFailsThePush)
{
    const auto items = [](std::size_t count) {
        Json out = Json::array();
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(item(static_cast<int>(i), "number"));
        return out;
    };
    const Json brokenAction = { { "id", "x" }, { "exec", { { "type", "http" } } } }; // no label
    struct Case
    {
        const char *name;
        std::function<void(Json &push)> spoil;
        const char *path; // nullptr: the push is taken
    };
    const std::vector<Case> cases = {
        { "every item past the bound well formed", [](Json &) { }, nullptr },
        { "the last item without a type", [](Json &p) { p["items"].back().erase("type"); }, "items[1499].type" },
        { "the first item past the bound without a value", [](Json &p) { p["items"][1000].erase("value"); },
          "items[1000].value" },
        { "an item past the bound that is no object", [](Json &p) { p["items"][1200] = 7; }, "items[1200]" },
        { "the card's last action", [&](Json &p) { p["actions"] = actions(11); p["actions"][10] = brokenAction; },
          "actions[10].label" },
        { "an item's last action", [&](Json &p) { p["items"][3]["actions"] = actions(12); p["items"][3]["actions"][11] = brokenAction; },
          "items[3].actions[11].label" },
        { "an action of an item past the bound", [&](Json &p) { p["items"][1300]["actions"] = actions(9); p["items"][1300]["actions"][8] = brokenAction; },
          "items[1300].actions[8].label" },
        { "a sparkline's last point", [](Json &p) { p["items"][0]["sparkline"] = Json(std::vector<double>(1500, 1.0)); p["items"][0]["sparkline"][1499] = "x"; },
          "items[0].sparkline[1499]" },
        { "a rule past the bound", [](Json &p) { p["items"][0]["rules"] = listOf(pushbounds::Element::rule, 1200); p["items"][0]["rules"][1100].erase("id"); },
          "items[0].rules[1100].id" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json push = { { "card", "c" }, { "items", items(1500) } };
        c.spoil(push);
        const std::string text = json::dump(push);
        ASSERT_GT(text.size(), PushText::kWholeTextBytes);
        // As a whole tree decodes it, and as the text is read.
        std::optional<std::string> wholeFault, readFault;
        try { PushData::fromJson(json::parse(text)); } catch (const DecodeError &e) { wholeFault = e.path(); }
        try {
            const PushData read = PushData::fromText(text);
            EXPECT_EQ(read.items->size(), pushbounds::kMaxItems); // the excess is not kept
        } catch (const DecodeError &e) {
            readFault = e.path();
        }
        if (!c.path) {
            EXPECT_FALSE(readFault) << *readFault;
            continue;
        }
        ASSERT_TRUE(wholeFault);
        ASSERT_TRUE(readFault);
        EXPECT_EQ(*readFault, c.path);
    }
}

// What the bounds leave out is told to the client in its answer: the same count whether the
// push was cut as its text was read or by the card store, and only for what the card would
// otherwise have kept (a text in an item past the bound goes with its item, unsaid).
TEST(PushBounds, WhatIsCutIsCountedForTheAnswer)
{
    using pushbounds::kMaxItems;
    const std::string longText(pushbounds::kMaxTextBytes + 1, 't');
    const std::string picture = "data:image/png;base64," + std::string(pushbounds::kMaxPictureBytes, 'A');
    const auto numbers = [](std::size_t count) {
        Json out = Json::array();
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(item(static_cast<int>(i), "number"));
        return out;
    };
    Json textPastTheItems = numbers(kMaxItems + 1);
    textPastTheItems.back()["title"] = longText;
    Json textsInKeptItems = numbers(2);
    textsInKeptItems[0]["title"] = longText;
    textsInKeptItems[1]["value"] = Json::array({ longText, longText });
    Json everything = numbers(20000);
    everything[0]["title"] = longText;
    everything[1] = item(picture, "image");
    Json rowPastItsShare = Json::array({ item(rows(pushbounds::kMaxElements), "list") });
    rowPastItsShare[0]["value"].push_back({ { "text", longText } });

    struct Case
    {
        const char *name;
        Json push;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases = {
        { "nothing cut", { { "items", numbers(kMaxItems) }, { "title", "short" } }, std::nullopt },
        { "one item past the bound", { { "items", numbers(kMaxItems + 1) } }, "kept the first 1,000 of 1,001 items" },
        { "a text in an item left out", { { "items", textPastTheItems } }, "kept the first 1,000 of 1,001 items" },
        { "a text in a row left out", { { "items", rowPastItsShare } }, std::nullopt },
        { "texts kept cut", { { "items", textsInKeptItems }, { "workspace_id", longText } }, "cut 4 texts to 64 KiB" },
        { "a picture", { { "value", picture } }, "cut 1 picture to 2 MiB (it no longer shows)" },
        { "all of them", { { "items", everything } },
          "kept the first 1,000 of 20,000 items; cut 1 text to 64 KiB; cut 1 picture to 2 MiB (it no longer shows)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PushData cut = unbounded(c.push);
        pushbounds::apply(cut);
        EXPECT_EQ(cut.cuts.note(), c.note);
        // Read past the bounds as a large text is, then through the card store's cut.
        Json padded = c.push;
        padded["pad"] = std::string(PushText::kWholeTextBytes, ' ');
        PushData read = PushData::fromText(json::dump(padded));
        pushbounds::apply(read);
        EXPECT_EQ(read.cuts.note(), c.note);
    }
}
