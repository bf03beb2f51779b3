/*
 * Tests the evaluator end to end by passing a JSON document text and a path string to
 * evaluateJSONPath. Each case compares either the returned JSONPathResult (a type tag plus a
 * string, a number or a list of numbers) or the description of the JSONPathError it throws. The
 * helpers str, num and arr build expected results. errorOf turns a thrown error into its
 * description, so error cases compare as plain strings. The cases cover selection, slicing,
 * filters, recursive descent, the text form of non-numeric results, unreadable documents, and the
 * bounds on result size and nesting.
 */
#include "sources/JSONPathError.h"
#include "sources/JSONPathEvaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;

namespace {

// Anything that is not a lone number or an all-number list is expected as formatted text. That
// includes objects, booleans, null, mixed lists and even an empty list (which gives "").
JSONPathResult str(std::string s)
{
    return { "string", std::move(s) };
}
JSONPathResult num(double d)
{
    return { "number", d };
}
// An all-number selection is expected as an "array" only when it holds more than one value. A
// one-value selection such as "$.o[*]" or the one-step slice "[:-1:9223372036854775807]" is
// expected through num.
JSONPathResult arr(std::vector<double> v)
{
    return { "array", std::move(v) };
}

// Returns the description of a thrown JSONPathError, or the marker "(no error)" when evaluation
// succeeds, so a missing error shows up as a readable mismatch. Exceptions of any other type
// escape and fail the test.
std::string errorOf(const std::string &doc, const std::string &path)
{
    try {
        evaluateJSONPath(doc, path);
    } catch (const JSONPathError &e) {
        return e.errorDescription();
    }
    return "(no error)";
}

// One table row: the document text, the path, and the result that evaluation must return.
struct Case
{
    std::string doc;
    std::string path;
    JSONPathResult expected;
};

} // namespace

TEST(JSONPathEvaluator, SelectsAndReducesValues)
{
    // Shared by the slice cases. For example, "[-2:]" starts at 3-2=1 and yields 2, 3, and
    // "[10::-1]" clamps the start 10 down to index 2, yielding 3, 2, 1.
    const std::string nums = R"({"a":[1,2,3]})";
    // The last "n" is a string, so filters compare by kind. "@.n > 1" keeps only the object with
    // 2, and "== '3'" matches only the string.
    const std::string people = R"({"a":[{"n":1},{"n":2},{"n":"3"}]})";
    // In a union, out-of-range entries are skipped and repeats are kept: "[2,0,9,-3]" maps -3 to
    // index 0 and drops 9, giving 3, 1, 1. A bare "@.v" test keeps members whose value is null but
    // drops the empty object.
    const std::vector<Case> cases = {
        { R"({"a":5})", "$.a", num(5) },
        { R"({"a":5})", "$", str("{\n  \"a\" : 5\n}") },
        { R"({"a":true})", "$.a", str("true") },
        { R"({"a":[1,2.5]})", "$.a", arr({ 1, 2.5 }) },
        { R"({"a":[]})", "$.a", str("") },
        { R"({"a":[1,"x"]})", "$.a", str("1, x") },
        { R"({"a":[1e20,0.1,-3,false,null,[1,"y"]]})", "$.a", str("1e+20, 0.1, -3, false, null, [1, y]") },
        { R"({"a":null})", "$.a", str("null") },
        { R"({"a":"t"})", "$['a']", str("t") },
        { R"([10,20])", "$[1]", num(20) },
        { nums, "$.a[-1]", num(3) },
        { nums, "$.a[::-1]", arr({ 3, 2, 1 }) },
        { nums, "$.a[10::-1]", arr({ 3, 2, 1 }) },
        { nums, "$.a[1:10]", arr({ 2, 3 }) },
        { nums, "$.a[-2:]", arr({ 2, 3 }) },
        { nums, "$.a[0:3:2]", arr({ 1, 3 }) },
        { nums, "$.a[:-1:9223372036854775807]", num(1) },
        { nums, "$.a[2:0:-1]", arr({ 3, 2 }) },
        { nums, "$.a[*]", arr({ 1, 2, 3 }) },
        { nums, "$.a[2,0,9,-3]", arr({ 3, 1, 1 }) },
        { R"({"a":1,"b":2,"c":3})", "$['c','x','a']", arr({ 3, 1 }) },
        { R"({"o":{"x":1}})", "$.o[*]", num(1) },
        { people, "$.a[?(@.n > 1)]", str("{\n  \"n\" : 2\n}") },
        { people, "$.a[?(@.n != 5)]", str("{\n  \"n\" : 1\n}, {\n  \"n\" : 2\n}") },
        { people, "$.a[?(@.n == '3')].n", str("3") },
        { R"({"a":[{"f":true},{"f":1}]})", "$.a[?(@.f == true)]", str("{\n  \"f\" : true\n}") },
        { R"({"a":{"price":1,"b":[{"price":2},{"x":3}]}})", "$..price", arr({ 1, 2 }) },
        // Pre-order: the node, then each child followed by its own descendants.
        { R"({"a":[[1,2],[3]]})", "$..[0]", str("[1, 2], 1, 3") },
        { R"({"a":{"b":1},"c":[1,{"b":2}]})", "$..[1]", str("{\n  \"b\" : 2\n}") },
        { R"({"a":[{"t":[5,6]},{"t":[7]}]})", "$.a[?(@.t[-1] == 6)].t[0]", num(5) },
        { R"({"a":[{"x":1,"y":2},{"x":1},{"y":2}]})", "$.a[?(@.x == 1 && !@.y)]", str("{\n  \"x\" : 1\n}") },
        { R"({"a":[{"x":1,"y":2},{"x":1},{"y":2}]})", "$.a[?(!(@.x || @.z))].y", num(2) },
        { R"({"a":[{"v":null},{"v":1},{}]})", "$.a[?(@.v == null)]", str("{\n  \"v\" : null\n}") },
        { R"({"a":[{"v":null},{"v":1},{}]})", "$.a[?(@.v != null)].v", num(1) },
        { R"({"a":[{"v":null},{"v":1},{}]})", "$.a[?(@.v)]", str("{\n  \"v\" : null\n}, {\n  \"v\" : 1\n}") },
        // Canonically equivalent texts are equal; order follows scalar values ("Z" < "a" < "é").
        { R"({"a":[{"s":"caf\u00e9"},{"s":"cafe\u0301"},{"s":"cafe"}]})", "$.a[?(@.s == 'caf\u00e9')].s",
          str("caf\u00e9, cafe\u0301") },
        { R"({"a":[{"s":"b"},{"s":"\u00e9"},{"s":"Z"}]})", "$.a[?(@.s > 'a')].s", str("b, \u00e9") },
        { R"({"a":[{"s":"b"},{"s":"\u00e9"},{"s":"Z"}]})", "$.a[?(@.s <= 'b')].s", str("b, Z") },
        // Objects: members sorted by name at every level, two-space indent, " : ".
        { R"({"z":1,"a":{"y":[1,"s"],"b":null,"e":{},"f":[]}})", "$",
          str("{\n  \"a\" : {\n    \"b\" : null,\n    \"e\" : {},\n    \"f\" : [],\n    \"y\" : [\n      1,\n"
              "      \"s\"\n    ]\n  },\n  \"z\" : 1\n}") },
        { R"({"q":"a\"b\\c\n\u0001\u00e9"})", "$", str("{\n  \"q\" : \"a\\\"b\\\\c\\n\\u0001\u00e9\"\n}") },
        { R"({"n":[2.5,-0.0,12345678901234567890]})", "$.n", arr({ 2.5, -0.0, 12345678901234567890.0 }) },
    };
    // A thrown error becomes a reported failure carrying its description, so the loop goes on and
    // later cases still run.
    for (const Case &c : cases) {
        try {
            // The streamed path and document name the failing row, since all rows share this one
            // assertion.
            EXPECT_EQ(evaluateJSONPath(c.doc, c.path), c.expected) << c.path << " on " << c.doc;
        } catch (const JSONPathError &e) {
            ADD_FAILURE() << c.path << " on " << c.doc << ": " << e.errorDescription();
        }
    }
}

TEST(JSONPathEvaluator, ReportsErrorsWithThePlace)
{
    const std::string nums = R"({"a":[1,2,3]})";
    // A single index that is out of range is an error naming the array size, with "item" in the
    // singular for one. A slice, wildcard, union, descent or filter that selects nothing reports
    // "No value found" instead.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        { R"({"b":1})", "$.a", "Path not found: $.a" },
        { R"({"a":{"b":{}}})", "$.a.b.c", "Path not found: $.a.b.c" },
        { R"({"a":1})", "$.a.b", "Expected object at $.a but found number" },
        { R"({"a":{"b":[true]}})", "$.a.b[0].c", "Expected object at $.a.b[0] but found boolean" },
        { R"({"a":"s"})", "$.a[0]", "Expected array at $.a but found string" },
        { R"({"a":null})", "$.a[1:]", "Expected array at $.a but found null" },
        { R"({"a":{}})", "$.a[0]", "Expected array at $.a but found object" },
        { R"([1])", "$.a", "Expected object at $ but found array" },
        { nums, "$.a[5]", "Index 5 out of bounds at $.a (array has 3 items)" },
        { nums, "$.a[-4]", "Index -4 out of bounds at $.a (array has 3 items)" },
        { R"({"a":[7]})", "$.a[1]", "Index 1 out of bounds at $.a (array has 1 item)" },
        { nums, "$.a[-10::-1]", "No value found at path: $.a[-10::-1]" },
        { nums, "$.a[::0]", "No value found at path: $.a[::0]" },
        { R"({"a":[]})", "$.a[*]", "No value found at path: $.a[*]" },
        { R"({"a":[]})", "$.a[::-1]", "No value found at path: $.a[::-1]" },
        { R"({"o":{"x":1}})", "$.o[0,1]", "No value found at path: $.o[0,1]" },
        { R"({"a":1})", "$..b", "No value found at path: $..b" },
        // Mixed kinds are neither equal nor different.
        { R"({"a":[{"k":{"x":1}},{"k":[1]},{"k":"1"}]})", "$.a[?(@.k != 1)]",
          "No value found at path: $.a[?(@.k != 1)]" },
        { R"({"a":[{"f":true}]})", "$.a[?(@.f > false)]", "No value found at path: $.a[?(@.f > false)]" },
        { R"({"o":{"x":1}})", "$.o[?(@.x)]", "Expected array at $.o but found object" },
        { R"({"a":[1]})", "$.a[?(#)]", "Invalid filter expression: Unexpected character '#' in filter" },
        // The step after ".." is lenient, but a broken filter is still reported.
        { R"({"a":[1]})", "$..[?(@.x ==)]", "Invalid filter expression: Unexpected end of filter" },
        { R"({"a":[{"b":1}]})", "$..b.c", "Expected object at $..b but found number" },
        { R"({"a":1})", "a", "Invalid JSONPath at position 0: JSONPath must start with '$'" },
        { R"({"a":1})", "$.a b", "Invalid JSONPath at position 3: Unexpected character ' '" },
    };
    // Each tuple unpacks into document, path and expected description.
    for (const auto &[doc, path, expected] : cases)
        EXPECT_EQ(errorOf(doc, path), expected) << path << " on " << doc;
}

TEST(JSONPathEvaluator, RejectsDocumentsThatAreNotObjectsOrArrays)
{
    // 600 nested brackets go past the reader's depth bound, so this text is rejected with the same
    // message as malformed JSON.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    // Each entry is copied into a std::string; deep.c_str() stays valid because deep outlives the
    // loop.
    for (const std::string doc :
         { "nope", "5", "\"s\"", "null", "", "{\"a\":1} x", "{\"a\":\"\xff\"}", deep.c_str() })
        EXPECT_EQ(errorOf(doc, "$"), "Invalid JSON: Could not parse JSON data") << doc.substr(0, 20);
    // The document is read before the path.
    EXPECT_EQ(errorOf("nope", "bad"), "Invalid JSON: Could not parse JSON data");
}

// Only the number of selected values is bounded, not the size of the document.
TEST(JSONPathEvaluator, BoundsIntermediateResults)
{
    std::string big = "{\"a\":[";
    // The bound is inclusive (0 to 10000), giving 10001 elements, one more than the limit.
    for (int i = 0; i <= 10000; ++i)
        big += (i ? ",0" : "0");
    big += "]}";
    // The wildcard and the full slice select the same 10001 values, so both are refused.
    EXPECT_EQ(errorOf(big, "$.a[*]"), "Result too large: 10001 items (limit: 10000)");
    EXPECT_EQ(errorOf(big, "$.a[:]"), "Result too large: 10001 items (limit: 10000)");
    // One index into the same array selects a single value, so the array's length alone triggers
    // no error.
    EXPECT_EQ(evaluateJSONPath(big, "$.a[10000]"), num(0));
    // ".." lists the node and all its descendants: the root, "a" and its 10001 elements.
    for (const char *path : { "$..a", "$..[*]", "$..[0]" })
        EXPECT_EQ(errorOf(big, path), "Result too large: 10003 items (limit: 10000)") << path;
    // At the cap exactly: the root, "a" and 9998 elements.
    std::string fits = "{\"a\":[0";
    // Starting from 1 adds 9997 zeros to the first one, making 9998 elements. With the root and
    // "a" that is 10000, which is exactly the limit.
    for (int i = 1; i < 9998; ++i)
        fits += ",0";
    fits += "]}";
    EXPECT_EQ(evaluateJSONPath(fits, "$..a").type, "array");

    // 200 arrays of 100: the root, "a", 200 arrays and 20000 elements.
    std::string nested = "{\"a\":[";
    // The expected count is 1 root + 1 for "a" + 200 inner arrays + 200×100 elements = 20202.
    for (int i = 0; i < 200; ++i) {
        nested += i ? ",[" : "[";
        for (int k = 0; k < 100; ++k)
            nested += k ? ",1" : "1";
        nested += "]";
    }
    nested += "]}";
    EXPECT_EQ(errorOf(nested, "$..[*]"), "Result too large: 20202 items (limit: 10000)");
    // Filtering one inner array yields 100 matches, well under the limit.
    EXPECT_EQ(evaluateJSONPath(nested, "$.a[199][?(@ == 1)]").type, "array");
}

// Both recursive descent and the object formatter must handle about 500 levels without failing.
TEST(JSONPathEvaluator, SurvivesDeepDocumentsAndLongFilters)
{
    // Nesting just inside the reader's bound: descent and the object writer cope.
    std::string deep;
    // This builds 500 wrappers around the innermost {"y":1}, so there are 501 nested objects.
    for (int i = 0; i < 500; ++i)
        deep += "{\"x\":";
    deep += "{\"y\":1}";
    deep += std::string(500, '}');
    EXPECT_EQ(evaluateJSONPath(deep, "$..y"), num(1));
    // Only the first 12 characters are checked: the opening brace and the first nested member,
    // indented two spaces.
    EXPECT_EQ(evaluateJSONPath(deep, "$").text().substr(0, 12), "{\n  \"x\" : {\n");

    // A chain of 50000 terms is a tree that deep along its left side.
    std::string filter = "@.x == 1";
    // The filter ends up with 50001 comparisons joined by &&.
    for (int i = 0; i < 50000; ++i)
        filter += " && @.x == 1";
    // Only the first element has x == 1, so the result is that element's x as a single number.
    EXPECT_EQ(evaluateJSONPath(R"({"a":[{"x":1},{"x":2}]})", "$.a[?(" + filter + ")].x"), num(1));
}
