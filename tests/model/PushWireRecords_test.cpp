/*
 * Checks the wire-level records. It covers how AnyCodable reads each JSON kind, how it round-trips
 * and compares values, and how PushNotification and PushResponse encode and decode, including
 * which malformed bodies throw DecodeError.
 */
#include "model/Iso8601.h"
#include "model/Json.h"
#include "model/records/AnyCodable.h"
#include "model/records/PushNotification.h"
#include "model/records/PushResponse.h"

#include <gtest/gtest.h>

#include <regex>

using namespace quillpane;

// Each value has exactly one kind, so the typed accessors do not overlap.
TEST(AnyCodable, ReadsEachKindWithoutConvertingBetweenThem)
{
    using K = AnyCodable::Kind;
    struct Case
    {
        const char *text;
        K kind;
    } cases[] = {
        { "3", K::Integer },
        { "-3", K::Integer },
        { "3.0", K::Integer }, // whole number: the shared integer rule
        { "9223372036854775807", K::Integer },
        { "9223372036854775808", K::Double }, // unsigned above INT64_MAX
        { "3.5", K::Double },
        { "1e300", K::Double },
        { "\"3\"", K::String },
        { "true", K::Bool },
        { "[]", K::Array },
        { "{}", K::Object },
        { "null", K::Null },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnyCodable::fromJson(json::parse(c.text)).kind(), c.kind) << c.text;

    EXPECT_EQ(*AnyCodable::fromJson(json::parse("3")).integer(), 3);
    // number() returns nullptr for an Integer value, so a caller wanting any numeric value must
    // try integer() as well.
    EXPECT_EQ(AnyCodable::fromJson(json::parse("3")).number(), nullptr);
    EXPECT_DOUBLE_EQ(*AnyCodable::fromJson(json::parse("9223372036854775808")).number(),
                     9223372036854775808.0);
}

// The accessors return pointers into the nested containers. Dumping toJson reproduces the compact
// input, and re-reading that JSON gives an equal value.
TEST(AnyCodable, NestedValuesAreReadAndWrittenByTheSameRules)
{
    auto v = AnyCodable::fromJson(json::parse(R"([1, "s", null, {"b": true}, [2.5]])"));
    const auto *a = v.array();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 5u);
    EXPECT_EQ(*(*a)[0].integer(), 1);
    EXPECT_EQ(*(*a)[1].string(), "s");
    EXPECT_TRUE((*a)[2].isNull());
    ASSERT_NE((*a)[3].object(), nullptr);
    EXPECT_EQ((*a)[3].object()->size(), 1u);
    EXPECT_TRUE(*(*a)[3].object()->at("b").boolean());
    EXPECT_DOUBLE_EQ(*(*(*a)[4].array())[0].number(), 2.5);

    EXPECT_EQ(json::dump(toJson(v)), R"([1,"s",null,{"b":true},[2.5]])");
    EXPECT_EQ(AnyCodable::fromJson(toJson(v)), v);
}

TEST(AnyCodable, EqualityIsByKindAndDeepContent)
{
    // Equality compares kind before content, so 3 and 3.0, true and 1, and null and the empty
    // string all differ.
    EXPECT_NE(AnyCodable(3), AnyCodable(3.0));
    EXPECT_NE(AnyCodable(true), AnyCodable(1));
    EXPECT_NE(AnyCodable(), AnyCodable(""));
    EXPECT_EQ(AnyCodable(AnyCodable::Array { 1, "x" }), AnyCodable(AnyCodable::Array { 1, "x" }));
    EXPECT_NE(AnyCodable(AnyCodable::Object { { "a", 1 } }), AnyCodable(AnyCodable::Object { { "a", 2 } }));
    // Object keys are written sorted, so equal values encode identically.
    auto obj = AnyCodable::fromJson(json::parse(R"({"z":1,"a":2})"));
    EXPECT_EQ(json::dump(toJson(obj)), R"({"a":2,"z":1})");
}

TEST(PushNotification, RequiresTitleAndBodyAndOmitsAbsentOptionals)
{
    // A null sound is read as absent and the unknown member extra is ignored; the encoder writes
    // neither of them back.
    auto n = PushNotification::fromJson(json::parse(R"({"title":"T","body":"B","sound":null,"extra":1})"));
    EXPECT_EQ(n.title, "T");
    EXPECT_FALSE(n.sound.has_value());
    EXPECT_EQ(json::dump(toJson(n)), R"({"title":"T","body":"B"})");

    // A missing or null required member throws, and so does a wrong-kind optional such as openURL
    // 5.
    for (const char *bad : { R"({"title":"T"})", R"({"body":"B"})", R"({"title":"T","body":null})",
                             R"({"title":"T","body":"B","openURL":5})" })
        EXPECT_THROW(PushNotification::fromJson(json::parse(bad)), DecodeError) << bad;

    auto full =
        json::parse(R"({"title":"T","body":"B","subtitle":"s","icon":"i","emoji":"e","sound":"default",
                                "groupId":"g","openURL":"u","openCard":"c"})");
    // With every optional present, decoding and then encoding returns the same JSON.
    EXPECT_EQ(toJson(PushNotification::fromJson(full)), full);
}

TEST(PushResponse, SuccessAndFailureShapes)
{
    // success sets status to ok and sets card, omits message, and stamps the time in whole seconds
    // with a Z suffix.
    auto ok = toJson(PushResponse::success("weather"));
    EXPECT_EQ(ok["status"], "ok");
    EXPECT_EQ(ok["card"], "weather");
    EXPECT_FALSE(ok.contains("message"));
    EXPECT_TRUE(std::regex_match(ok["timestamp"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)")));

    // failure carries the message and omits card.
    auto err = toJson(PushResponse::failure("Card not found"));
    EXPECT_EQ(err["status"], "error");
    EXPECT_FALSE(err.contains("card"));
    EXPECT_EQ(err["message"], "Card not found");

    // The trailing 999 milliseconds are dropped, not rounded up to the next second, which matches
    // the whole-second pattern above.
    EXPECT_EQ(
        iso8601::format(std::chrono::system_clock::time_point(std::chrono::milliseconds(1709283907999))),
        "2024-03-01T09:05:07Z");

    EXPECT_EQ(PushResponse::fromJson(ok).card, "weather");
    // A body holding only status throws, so decoding needs more members than status.
    EXPECT_THROW(PushResponse::fromJson(json::parse(R"({"status":"ok"})")), DecodeError);
}
