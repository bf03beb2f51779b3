/*
 * Tests the JSON layer built over the nlohmann library: parsing with a nesting bound and error
 * text, the int64 test for numbers, ObjectReader's key paths with its null and type rules, and
 * encoders that refuse non-finite numbers. Several tests compare against the library itself:
 * dumpPretty and writePretty must write its exact bytes, appendQuoted must match dump, and a parse
 * callback must drop what the library's callback parser drops. writePretty hands its text to a
 * sink in pieces and stops once the sink returns false.
 */
#include "model/Json.h"
#include "model/JsonPieces.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <limits>

using namespace quillpane;

TEST(Json, DeepNestingIsADecodingErrorNotACrash)
{
    // 100,000 nested brackets go far past kMaxDepth, so the parse must throw DecodeError rather
    // than exhaust the stack.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    EXPECT_THROW(json::parse(deep), DecodeError);
    // These objects are never closed; whichever check fires first, the result must be a
    // DecodeError.
    std::string deepObjects;
    for (int i = 0; i < 100000; ++i)
        deepObjects += "{\"a\":";
    EXPECT_THROW(json::parse(deepObjects), DecodeError);

    // Exactly kMaxDepth levels still parse, so the bound includes the deepest allowed level.
    std::string ok(json::kMaxDepth, '[');
    ok += std::string(json::kMaxDepth, ']');
    EXPECT_NO_THROW(json::parse(ok));
}

TEST(Json, BracketsInsideStringsDoNotCountAsNesting)
{
    // The string holds 2,000 '[' and then an escaped quote followed by ']'. The escape must not
    // end the string early, so only the outer object counts and the depth is 1.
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
        // tryParse reports failure with an empty optional and a filled error text instead of
        // throwing.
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
    // isInt64 judges the value, not its spelling. 12.0 counts. 2^63, written either way, is one
    // past INT64_MAX and fails, while -2^63 is INT64_MIN and passes. Strings and booleans never
    // count.
    for (const auto &c : cases)
        EXPECT_EQ(json::isInt64(json::parse(c.text)), c.integral) << c.text;
}

TEST(Json, ReaderErrorsNameTheKeyPath)
{
    Json doc = json::parse(R"({"items":[{},{},{},{"value":{"markers":[{"lat":"x"}]}}]})");
    try {
        // A root reader's path is empty. pathOf adds a key, indexPath adds [n], and requireObject
        // hands back a reader whose path already ends in its key, so the error names
        // items[3].value.markers[0].lat.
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
    // A null reads as absent for the optional getters but fails require. A present value of the
    // wrong type fails even an optional getter, and an integer satisfies requireDouble.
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
    // Non-finite numbers are refused even when nested two objects deep or inside an array.
    for (const Json &value : { Json(std::nan("")), Json(inf), Json(-inf), Json::array({ 1, inf }),
                               Json { { "a", Json { { "b", std::nan("") } } } } }) {
        EXPECT_THROW(json::dump(value), EncodeError) << json::describe(value);
        EXPECT_THROW(json::dumpPretty(value), EncodeError) << json::describe(value);
    }
    // Finite extremes still encode as the library writes them. describe, unlike dump, writes null
    // for a non-finite number instead of throwing, so it can label a failed check.
    EXPECT_EQ(json::dump(Json::array({ 1e308, -0.5 })), "[1e+308,-0.5]");
    // Texts for ids and messages still come out.
    EXPECT_EQ(json::describe(Json::array({ 1, inf })), "[1,null]");
}

// The indented text is the library's own, byte for byte (files written with it are read by
// other programs and compared across versions), however the strings in it are made.
TEST(Json, DumpPrettyWritesWhatTheLibraryWrites)
{
    const auto library = [](const Json &value, int indent) {
        // The indent is made of spaces, non-ASCII bytes are kept as they are (ensure_ascii is
        // false), and invalid UTF-8 is replaced rather than thrown on.
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    std::string everyByte;
    // Bytes 1 to 255 go in one string; NUL is tried separately in the third text.
    for (int c = 1; c < 256; ++c)
        everyByte += static_cast<char>(c);
    const std::vector<std::string> texts {
        "",
        "plain text",
        std::string("nul \0 inside", 13),
        "quote \" backslash \\ slash / del \x7f",
        "\b\f\n\r\t\x01\x1f",
        "two \xc3\xa9 three \xe2\x82\xac four \xf0\x9f\x98\x80 bytes",
        "edges \xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf",
        // Not UTF-8: a lone continuation, overlong forms, a surrogate, past U+10FFFF, cut short.
        "lone \x80 byte",
        "overlong \xc0\xaf and \xe0\x80\xaf",
        "surrogate \xed\xa0\x80",
        "too high \xf4\x90\x80\x80 \xf5\x80",
        "cut \xe2\x82",
        "\xf0\x9f\x98",
        everyByte,
    };
    Json values = Json::array();
    for (const std::string &text : texts) {
        // Each text is tried both as a string value and as an object key.
        values.push_back(text);
        values.push_back(Json { { text, text } });
    }
    values.push_back(Json::object());
    values.push_back(Json::array());
    values.push_back(Json { { "empty", Json::object() }, { "none", Json::array() }, { "null", nullptr } });
    values.push_back(Json::array({ 0, -1, 18446744073709551615ULL, -9223372036854775807LL - 1, 1.0, 0.1, -0.0,
                                   1e300, 5e-324, true, false, nullptr }));
    values.push_back(json::parse(R"({"b":[{"z":1,"a":[[],[{}],{"k":"v"}]},3],"a":{"y":null,"x":"ü"}})"));

    for (const Json &value : values) {
        for (const int indent : { 0, 1, 2, 4 })
            EXPECT_EQ(json::dumpPretty(value, indent), library(value, indent)) << json::describe(value);
    }
    // Called without an indent, dumpPretty must match indent 2 on the whole array.
    EXPECT_EQ(json::dumpPretty(values), library(values, 2));
}

// Written in pieces, the text is the same; no piece holds much more than a mebibyte unless one
// string does; a sink that says stop stops it.
TEST(Json, WritePrettyHandsOnTheSameTextInBoundedPieces)
{
    // Forty members of 100,000 bytes each, plus one 3,000,000-byte string, so the text must be
    // split and the long string alone may exceed the usual piece size.
    Json document = Json::object();
    for (int i = 0; i < 40; ++i)
        document["k" + std::to_string(i)] = Json { { "text", std::string(100000, static_cast<char>('a' + i % 26)) },
                                                    { "list", Json::array({ i, "x", Json::object() }) } };
    document["long"] = std::string(3000000, 'z');
    for (const int depth : { 0, 1, 3 }) {
        std::string whole;
        std::size_t largest = 0;
        int pieces = 0;
        // The last argument is the depth at which the value is taken to stand, which sets the
        // indentation of its inner lines and closing brace.
        ASSERT_TRUE(json::writePretty(
            document,
            [&](std::string_view piece) {
                whole += piece;
                largest = std::max(largest, piece.size());
                ++pieces;
                return true;
            },
            2, depth));
        // The same value as it stands `depth` objects deep in a larger document.
        Json outer = document;
        for (int d = 0; d < depth; ++d)
            outer = Json { { "o", outer } };
        std::string expected = json::dumpPretty(outer);
        // Everything up to the value of each wrapping "o" key is stripped, then the closers the
        // wrappers add at the end are dropped. Level k closes with a newline, 2k spaces and a
        // brace, so depth 3 drops 2+4+6 = 12 = 3*4 characters.
        for (int d = 0; d < depth; ++d)
            expected = expected.substr(expected.find("\": ") + 3);
        expected.resize(expected.size() - static_cast<std::size_t>(depth * (depth + 1)));
        EXPECT_EQ(whole.size(), expected.size()) << "depth " << depth;
        EXPECT_TRUE(whole == expected) << "depth " << depth;
        EXPECT_GT(pieces, 2);
        // Only the piece holding the 3,000,000-byte string may exceed about a mebibyte, and by
        // less than 2 MiB.
        EXPECT_LT(largest, 3000000u + 2 * 1024 * 1024);
    }

    int handedOn = 0;
    // The sink returns true on its first call and false on its second, so writePretty must return
    // false and not call the sink again.
    EXPECT_FALSE(json::writePretty(document, [&](std::string_view) { return ++handedOn < 2; }));
    EXPECT_EQ(handedOn, 2);
}

TEST(Json, AppendedQuotedTextIsWhatDumpWrites)
{
    std::string everyAscii;
    for (int c = 0; c < 0x80; ++c)
        everyAscii += static_cast<char>(c);
    // The cases cover every ASCII byte including control characters, non-ASCII text, invalid and
    // truncated UTF-8, and a long run ending in a quote and three NULs.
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
        // appendQuoted adds to what out already holds, so the prefix must come through unchanged.
        json::appendQuoted(out, text);
        EXPECT_EQ(out, "{\"a\":" + json::dump(Json(text))) << text.substr(0, 40);
    }
}

TEST(Json, SortedKeysOrdersEveryObjectAndKeepsArrays)
{
    const Json value = json::parse(R"({"b":[{"z":1,"a":2},3],"a":{"y":null,"x":"ü","É":0.5},"B":true})");
    // Keys are ordered by bytes: 'B' before 'a' before 'b', and 'É', whose first byte is above
    // ASCII, after 'y'. Array elements keep their order.
    const std::string sorted = R"({"B":true,"a":{"x":"ü","y":null,"É":0.5},"b":[{"a":2,"z":1},3]})";
    EXPECT_EQ(json::dump(json::sortedKeys(value)), sorted);
    // The rvalue overload must give the same result, and a scalar comes back unchanged.
    EXPECT_EQ(json::dump(json::sortedKeys(Json(value))), sorted); // moved
    EXPECT_EQ(json::sortedKeys(Json(7)), Json(7));
}

// A parse callback leaves out what the library's own callback parser leaves out, whether it
// refuses a value as it is read, a key, a container as it begins or as it ends; a long array
// of objects reads in one pass, where the library's parser looked through the array after each.
TEST(Json, ParseCallbacksLeaveOutWhatTheLibrarysParserDoes)
{
    using Event = Json::parse_event_t;
    // The text repeats the key "dup", holds a "drop" key at several depths and has empty
    // containers, so each callback has more than one thing to refuse.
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
        // Each container is rebuilt without its discarded members, recursing so that placeholders
        // at any depth are gone before the comparison.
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
    // json::parse with a callback must equal the library's result once its placeholders are
    // stripped.
    for (const auto &c : cases)
        EXPECT_EQ(json::parse(text, c.callback), withoutDiscarded(Json::parse(text, c.callback))) << c.name;
    // A truncated text still fails with DecodeError when a callback is given.
    EXPECT_THROW(json::parse(R"({"a":[1,)", cases[0].callback), DecodeError);
}
