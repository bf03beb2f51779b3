#include "model/Json.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using namespace quillpane;

TEST(Json, DeepNestingIsADecodingErrorNotACrash)
{
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    EXPECT_THROW(json::parse(deep), DecodeError);
    std::string deepObjects;
    for (int i = 0; i < 100000; ++i)
        deepObjects += "{\"a\":";
    EXPECT_THROW(json::parse(deepObjects), DecodeError);

    std::string ok(json::kMaxDepth, '[');
    ok += std::string(json::kMaxDepth, ']');
    EXPECT_NO_THROW(json::parse(ok));
}

TEST(Json, BracketsInsideStringsDoNotCountAsNesting)
{
    std::string s = "{\"a\":\"" + std::string(2000, '[') + "\\\"]\"}";
    EXPECT_EQ(json::nestingDepth(s), 1);
    EXPECT_NO_THROW(json::parse(s));
}

TEST(Json, MalformedInputGivesDecodeError)
{
    using namespace std::string_literals;
    // A NUL byte ends the library's input: what follows it must not be dropped unread.
    for (const std::string &bad : { ""s, "{"s, "[1,]"s, "{\"a\":1} x"s, "nul"s, "\"\\u12\""s, "{\"a\":1}\0x"s, "{}\n\0"s }) {
        std::string err;
        EXPECT_FALSE(json::tryParse(bad, &err).has_value()) << bad;
        EXPECT_FALSE(err.empty());
    }
}

TEST(Json, Int64Rule)
{
    struct Case
    {
        const char *text;
        bool integral;
    } cases[] = {
        { "12", true },
        { "12.0", true },
        { "-12.0", true },
        { "12.5", false },
        { "9223372036854775807", true },
        { "9223372036854775808", false }, // unsigned above INT64_MAX
        { "-9223372036854775808", true },
        { "9.223372036854775808e18", false }, // 2^63 exactly is out of range
        { "-9.223372036854775808e18", true },
        { "1e300", false },
        { "\"12\"", false },
        { "true", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(json::isInt64(json::parse(c.text)), c.integral) << c.text;
}

TEST(Json, ReaderErrorsNameTheKeyPath)
{
    Json doc = json::parse(R"({"items":[{},{},{},{"value":{"markers":[{"lat":"x"}]}}]})");
    try {
        json::ObjectReader root(doc);
        auto items = root.require("items");
        json::ObjectReader item(items[3], json::indexPath(root.pathOf("items"), 3));
        auto value = item.requireObject("value");
        const Json &markers = value.require("markers");
        json::ObjectReader marker(markers[0], json::indexPath(value.pathOf("markers"), 0));
        marker.requireDouble("lat");
        FAIL() << "expected a decoding error";
    } catch (const DecodeError &e) {
        EXPECT_EQ(e.path(), "items[3].value.markers[0].lat");
        EXPECT_NE(std::string(e.what()).find("expected a number"), std::string::npos);
    }
}

TEST(Json, NullIsAbsentAndWrongTypeFailsEvenWhenOptional)
{
    Json doc = json::parse(R"({"a":null,"b":1,"c":"x"})");
    json::ObjectReader r(doc);
    EXPECT_FALSE(r.optionalString("a").has_value());
    EXPECT_FALSE(r.optionalString("missing").has_value());
    EXPECT_THROW(r.optionalString("b"), DecodeError);
    EXPECT_THROW(r.optionalInt64("c"), DecodeError);
    EXPECT_THROW(r.requireString("a"), DecodeError);
    EXPECT_EQ(r.requireInt64("b"), 1);
    EXPECT_DOUBLE_EQ(r.requireDouble("b"), 1.0);
}

TEST(Json, EncoderRefusesNumbersThatAreNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const Json &value : { Json(std::nan("")), Json(inf), Json(-inf), Json::array({ 1, inf }),
                               Json { { "a", Json { { "b", std::nan("") } } } } }) {
        EXPECT_THROW(json::dump(value), EncodeError) << json::describe(value);
        EXPECT_THROW(json::dumpPretty(value), EncodeError) << json::describe(value);
    }
    EXPECT_EQ(json::dump(Json::array({ 1e308, -0.5 })), "[1e+308,-0.5]");
    // Texts for ids and messages still come out.
    EXPECT_EQ(json::describe(Json::array({ 1, inf })), "[1,null]");
}

TEST(Json, AppendedQuotedTextIsWhatDumpWrites)
{
    std::string everyAscii;
    for (int c = 0; c < 0x80; ++c)
        everyAscii += static_cast<char>(c);
    const std::string cases[] = {
        "",
        everyAscii,
        "plain text / with a solidus",
        "\"quoted\"\\ and\nlines\r\n\ttabbed\b\f",
        "ü É 日本 😀 \x7f",
        "bad \xff bytes \xc3 and a cut \xe6\x97",
        std::string(100000, 'x') + "\"" + std::string(3, '\0'),
    };
    for (const std::string &text : cases) {
        std::string out = "{\"a\":";
        json::appendQuoted(out, text);
        EXPECT_EQ(out, "{\"a\":" + json::dump(Json(text))) << text.substr(0, 40);
    }
}

TEST(Json, SortedKeysOrdersEveryObjectAndKeepsArrays)
{
    const Json value = json::parse(R"({"b":[{"z":1,"a":2},3],"a":{"y":null,"x":"ü","É":0.5},"B":true})");
    const std::string sorted = R"({"B":true,"a":{"x":"ü","y":null,"É":0.5},"b":[{"a":2,"z":1},3]})";
    EXPECT_EQ(json::dump(json::sortedKeys(value)), sorted);
    EXPECT_EQ(json::dump(json::sortedKeys(Json(value))), sorted); // moved
    EXPECT_EQ(json::sortedKeys(Json(7)), Json(7));
}

// A parse callback leaves out what the library's own callback parser leaves out, whether it
// refuses a value as it is read, a key, a container as it begins or as it ends; a long array
// of objects reads in one pass, where the library's parser looked through the array after each.
TEST(Json, ParseCallbacksLeaveOutWhatTheLibrarysParserDoes)
{
    using Event = Json::parse_event_t;
    const char *text = R"({"a":[1,2,{"drop":1},{"keep":2},[2,[3]]],"x":{"y":2},"drop":[{"drop":0}],"b":{"c":[2]},)"
                       R"("dup":{"drop":1},"dup":3,"z":[[],{}]})";
    const struct
    {
        const char *name;
        Json::parser_callback_t callback;
    } cases[] = {
        { "values", [](int, Event e, Json &v) { return e != Event::value || v != Json(2); } },
        { "keys", [](int, Event e, Json &v) { return e != Event::key || v != Json("x"); } },
        { "containers as they begin",
          [](int depth, Event e, Json &) { return !(depth == 2 && (e == Event::array_start || e == Event::object_start)); } },
        { "objects as they end", [](int, Event e, Json &v) { return e != Event::object_end || !v.contains("drop"); } },
        { "arrays as they end", [](int, Event e, Json &v) { return e != Event::array_end || !v.empty(); } },
        { "the whole document", [](int depth, Event e, Json &) { return !(depth == 0 && e == Event::object_end); } },
    };
    // The library leaves a refused member of an object behind as a discarded value.
    const std::function<Json(const Json &)> withoutDiscarded = [&](const Json &value) {
        if (!value.is_structured())
            return value;
        Json out = value.is_array() ? Json::array() : Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it->is_discarded())
                continue;
            if (value.is_array())
                out.push_back(withoutDiscarded(*it));
            else
                out[it.key()] = withoutDiscarded(*it);
        }
        return out;
    };
    for (const auto &c : cases)
        EXPECT_EQ(json::parse(text, c.callback), withoutDiscarded(Json::parse(text, c.callback))) << c.name;
    EXPECT_THROW(json::parse(R"({"a":[1,)", cases[0].callback), DecodeError);
}
