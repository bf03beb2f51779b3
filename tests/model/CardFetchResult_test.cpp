/*
 * Tests the text form of CardErrorType and the JSON form of CardFetchResult. A result is one of
 * simple, structured, error or awaitingPush, tagged by "type". toJson writes only the keys of its
 * case, and fromJson reads them back strictly once the type word is known. Unknown type words read
 * as awaitingPush, while missing or ill-typed fields of a known case throw DecodeError. The last
 * test shows that copies of a result share one stored value.
 */
#include "model/CardFetchResult.h"
#include "model/CardState.h"
#include "model/Json.h"
#include "model/records/CardErrorType.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// One structured item; the expected text for a structured result embeds this item's own JSON.
const char *kItem = R"({"id":"cpu","title":"CPU","type":"number","value":42.5})";

CardFetchResult read(const std::string &text)
{
    return CardFetchResult::fromJson(json::parse(text));
}

} // namespace

TEST(CardErrorType, TextValuesAreTheCaseNamesExactly)
{
    const char *names[] = { "offline",     "unavailable",         "invalidURL",    "timeout", "parseError",
                            "serverError", "authenticationError", "jsonPathError", "unknown" };
    // allCardErrorTypes must list the cases in the same order as names, since the loop pairs them
    // by index.
    ASSERT_EQ(allCardErrorTypes().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const auto type = allCardErrorTypes()[i];
        EXPECT_EQ(rawValue(type), names[i]);
        EXPECT_EQ(toJson(type), Json(names[i]));
        EXPECT_EQ(cardErrorTypeFromJson(Json(names[i])), type);
    }
    // Error type names match exactly: a change of case, a leading space or an empty string is
    // rejected.
    for (const char *bad : { "invalidUrl", "ParseError", "", " timeout" })
        EXPECT_THROW(cardErrorTypeFromJson(Json(bad)), DecodeError) << bad;
    EXPECT_THROW(cardErrorTypeFromJson(Json(3)), DecodeError);
}

TEST(CardFetchResult, EachCaseWritesExactlyItsKeysAndReadsBack)
{
    struct Case
    {
        CardFetchResult result;
        std::string expected;
    };
    std::vector<CardData> items { CardData::fromJson(json::parse(kItem)) };
    // Each expected text fixes the key order: type first, then the case's own keys. An empty
    // structured result still writes data [] and columns 0.
    const Case cases[] = {
        { CardFetchResult::simple("abc"), R"({"type":"simple","data":"abc"})" },
        { CardFetchResult::awaitingPush(), R"({"type":"awaitingPush"})" },
        { CardFetchResult::error("bad path", CardErrorType::jsonPathError),
          R"({"type":"error","message":"bad path","errorType":"jsonPathError"})" },
        { CardFetchResult::structured(items, 3),
          R"({"type":"structured","data":[)" + json::dump(items[0].toJson()) + R"(],"columns":3})" },
        { CardFetchResult::structured({}, 0), R"({"type":"structured","data":[],"columns":0})" },
    };
    for (const auto &c : cases) {
        const auto text = json::dump(c.result.toJson());
        EXPECT_EQ(text, c.expected);
        // Reading the written text and writing it again gives the same text for every case.
        EXPECT_EQ(json::dump(read(text).toJson()), text);
    }

    auto structured = read(json::dump(cases[3].result.toJson()));
    ASSERT_TRUE(structured.asStructured());
    EXPECT_EQ(structured.asStructured()->columns, 3);
    EXPECT_EQ(structured.asStructured()->items.at(0).id, "cpu");
    EXPECT_TRUE(structured.isSuccessful());
    // A simple result with empty data still counts as successful. An error result and a default
    // result do not, and the default is awaitingPush.
    EXPECT_TRUE(read(R"({"type":"simple","data":""})").isSuccessful());
    EXPECT_FALSE(read(R"({"type":"error","message":"m","errorType":"offline"})").isSuccessful());
    EXPECT_FALSE(CardFetchResult().isSuccessful());
    EXPECT_TRUE(CardFetchResult().isAwaitingPush());
}

// Only an exact known type word picks a case. Any other string, even a known word in other letter
// case, quietly reads as awaitingPush, and the other keys are not read at all.
TEST(CardFetchResult, UnknownTypeWordsReadAsAwaitingPush)
{
    for (const char *text : {
             R"({"type":"awaitingPush","data":5,"columns":"x","message":1})", // other keys are not looked at
             R"({"type":"Simple","data":"abc"})",
             R"({"type":"STRUCTURED"})",
             R"({"type":"pending"})",
             R"({"type":""})",
         })
        EXPECT_TRUE(read(text).isAwaitingPush()) << text;
}

TEST(CardFetchResult, MalformedStoredResultsFail)
{
    // A known type word must come with all of its keys, correctly typed. A non-object, a missing,
    // null or numeric type, and an item that fails to decode (here one without a title) also
    // throw.
    for (const char *text : {
             R"({})",
             R"({"type":null})",
             R"({"type":1})",
             R"([])",
             R"({"type":"structured","data":[]})",
             R"({"type":"structured","columns":2})",
             R"({"type":"structured","data":[],"columns":2.5})",
             R"({"type":"structured","data":[{"id":"x","type":"text","value":"no title"}],"columns":1})",
             R"({"type":"simple","message":"abc"})",
             R"({"type":"simple","data":5})",
             R"({"type":"error","message":"m"})",
             R"({"type":"error","errorType":"offline"})",
             R"({"type":"error","message":"m","errorType":"Offline"})",
             R"({"type":"error","message":"m","errorType":"disk"})",
         })
        EXPECT_THROW(read(text), DecodeError) << text;

    // Counts are kept as stored; the views bound them.
    EXPECT_EQ(read(R"({"type":"structured","data":[],"columns":9})").asStructured()->columns, 9);
}

// A result never changes, so its copies are one value: the state's result and cached result, the
// state cache's entry and what a writer thread takes cost no copy of the items.
TEST(CardFetchResult, CopiesShareTheValueAndAMovedFromResultKeepsIt)
{
    CardData item;
    item.title = "T";
    CardFetchResult original = CardFetchResult::structured({ item }, 1);
    const CardFetchResult copy = original;
    // Equal addresses show the copy shares the original's item storage rather than holding its
    // own.
    EXPECT_EQ(&copy.asStructured()->items, &original.asStructured()->items);
    const CardFetchResult moved = std::move(original);
    // A moved-from result still reads as structured with its one item, so moving does not empty
    // it.
    ASSERT_NE(original.asStructured(), nullptr);
    EXPECT_EQ(original.asStructured()->items.size(), 1u);
    EXPECT_TRUE(CardFetchResult().isAwaitingPush());
}
