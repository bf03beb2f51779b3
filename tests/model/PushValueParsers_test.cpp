/*
 * Pins how the pushvalue parsers turn decoded JSON values into card model records: text forms,
 * numeric arrays, keyword vocabularies, alias lookups, required fields, and the rule that a member
 * of the wrong JSON kind reads as absent. Each test builds AnyCodable values from JSON text
 * through the local helpers, hands them to one parser, and checks either the resulting fields or
 * the record's toJson output. Object-taking parsers receive references, so their inputs come from
 * object(), which keeps every parsed value alive for the rest of the run.
 */
#include "model/Json.h"
#include "model/PushValueParsers.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::pushvalue;

namespace {

// Parses the text and wraps it as an AnyCodable, so integers, doubles, strings and booleans keep
// the separate kinds the parsers tell apart.
AnyCodable value(const char *text)
{
    return AnyCodable::fromJson(json::parse(text));
}

// Parsed objects must outlive the references the parsers take, so keep each one.
const Object &object(const char *text)
{
    // Static, so entries survive across calls and tests. Each call appends and nothing is ever
    // removed, and unique_ptr keeps each value at a fixed address when the vector reallocates.
    static std::vector<std::unique_ptr<AnyCodable>> keep;
    keep.push_back(std::make_unique<AnyCodable>(value(text)));
    // Callers here only pass JSON object text, because the object pointer is dereferenced without
    // a check.
    return *keep.back()->object();
}

// Compares as unordered JSON, so expectations need not follow field order.
::testing::AssertionResult sameJson(const Json &actual, const char *expected)
{
    // Both sides are re-parsed into nlohmann::json, whose object equality ignores key order, so
    // {"a":2,"b":1} equals {"b":1,"a":2}.
    if (nlohmann::json::parse(json::dump(actual)) == nlohmann::json::parse(expected))
        return ::testing::AssertionSuccess();
    // On failure the message shows the dumped actual value beside the expected text.
    return ::testing::AssertionFailure() << json::dump(actual) << " != " << expected;
}

} // namespace

// A top-level string comes out bare, without quotes, while inside an array it keeps them. Object
// keys come out sorted, so {"b":1,"a":2} gives {"a":2,"b":1}, and the doubles 2.5 and 0.1 print in
// their short form.
TEST(PushValueParsers, TextFormOfEachKind)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        { R"("x")", "x" },
        { "42", "42" },
        { "-7", "-7" },
        { "2.5", "2.5" },
        { "0.1", "0.1" },
        { "true", "true" },
        { "false", "false" },
        { "null", "null" },
        { "[1,\"a\"]", "[1,\"a\"]" },
        { R"({"b":1,"a":2})", R"({"a":2,"b":1})" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(textForm(value(c.in)), c.out) << c.in;
}

// Elements that are not numbers are skipped rather than coerced: from [1, 2.5, "3", true, null, 4]
// only 1, 2.5 and 4 survive, in their original order.
TEST(PushValueParsers, DoubleArrayKeepsNumbersAndIntegersInOrder)
{
    EXPECT_EQ(doubleArrayFromValue(value(R"([1, 2.5, "3", true, null, 4])")),
              (std::vector<double> { 1, 2.5, 4 }));
    // A scalar or an object is not an array, so each yields an empty vector rather than a
    // one-element one.
    EXPECT_TRUE(doubleArrayFromValue(value("5")).empty());
    EXPECT_TRUE(doubleArrayFromValue(value(R"({"a":1})")).empty());
}

// Keywords match case-insensitively but only as the whole text: "Online" and "IDLE" map, while "
// away" with a leading space, the phrase "do not disturb" and the empty string all give nullopt.
TEST(PushValueParsers, UserPresenceKeywordsAreWholeWordsInAnyCase)
{
    struct Case
    {
        const char *word;
        std::optional<UserPresence> presence;
    } cases[] = {
        { "active", UserPresence::active },
        { "Online", UserPresence::active },
        { "IDLE", UserPresence::away },
        { "away", UserPresence::away },
        { "DND", UserPresence::busy },
        { "busy", UserPresence::busy },
        { "offline", UserPresence::offline },
        { "available", std::nullopt },
        { "do not disturb", std::nullopt },
        { " away", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(userPresenceFromKeyword(c.word), c.presence) << c.word;

    // The avatar parser uses the same keyword table for status, so "DND" becomes busy and an
    // unknown word like "available" leaves status unset.
    EXPECT_EQ(avatarUserFromDictionary(object(R"({"name":"A","status":"DND"})")).status, UserPresence::busy);
    EXPECT_FALSE(avatarUserFromDictionary(object(R"({"name":"A","status":"available"})")).status);
}

TEST(PushValueParsers, MembersOfAnotherKindCountAsAbsent)
{
    // text 5 and the subtitle object are the wrong kinds and icon is null, so all three are
    // dropped. text falls back to an empty string and link fills url.
    auto item = listItemFromDictionary(object(R"({"text":5,"subtitle":{"x":1},"icon":null,"link":"L"})"));
    EXPECT_TRUE(sameJson(item.toJson(), R"({"text":"","url":"L"})"));
    // When both url and link are present, url wins.
    EXPECT_EQ(listItemFromDictionary(object(R"({"url":"U","link":"L"})")).url, "U");

    // The integer timestamp and the string to are both missing from the output, while from keeps
    // its object and level keeps its original case.
    auto log = logEntryFromDictionary(object(R"({"message":"m","timestamp":1700000000,"level":"WARN",)"
                                             R"("from":{"id":"a"},"to":"b"})"));
    EXPECT_TRUE(sameJson(log.toJson(), R"({"message":"m","level":"WARN","from":{"id":"a"}})"));

    // The numeric width 40 does not appear in the output; key and align keep their text.
    auto column = tableColumnFromDictionary(object(R"({"key":"k","width":40,"align":"right"})"));
    EXPECT_TRUE(sameJson(column.toJson(), R"({"key":"k","align":"right"})"));
}

// Alias members are read only with Aliases::accepted: for status items name stands in for label,
// and for menu items label stands in for title and action for href.
TEST(PushValueParsers, AliasesOnlyWhereAsked)
{
    const Object &service = object(R"({"name":"api","status":"OK"})");
    EXPECT_EQ(statusGroupItemFromDictionary(service, Aliases::accepted).label, "api");
    // With Aliases::plain the name member is ignored and label stays empty, but the status keyword
    // "OK" still maps to up.
    EXPECT_EQ(statusGroupItemFromDictionary(service, Aliases::plain).label, "");
    EXPECT_EQ(statusGroupItemFromDictionary(service, Aliases::plain).status, ServiceStatus::up);
    // With no status member at all the result is unknown.
    EXPECT_EQ(statusGroupItemFromDictionary(object(R"({"label":"x"})"), Aliases::plain).status,
              ServiceStatus::unknown);
    // When label and name are both present, label wins even with aliases on.
    EXPECT_EQ(statusGroupItemFromDictionary(object(R"({"label":"x","name":"y"})"), Aliases::accepted).label,
              "x");

    const Object &menu = object(R"({"label":"Open","action":"https://x"})");
    auto aliased = menuItemFromDictionary(menu, Aliases::accepted);
    auto plain = menuItemFromDictionary(menu, Aliases::plain);
    EXPECT_EQ(aliased.title, "Open");
    EXPECT_EQ(aliased.href, "https://x");
    EXPECT_EQ(plain.title, "");
    EXPECT_FALSE(plain.href);

    // Only the expected kinds count here: size 12 and submenuLevel 2 are read, length 2.5 gives
    // nothing, and isDisabled 1 is not a boolean, so it stays unset.
    auto full = menuItemFromDictionary(object(R"({"title":"T","size":12,"length":2.5,"submenuLevel":2,)"
                                              R"("isSeparator":true,"isDisabled":1})"),
                                       Aliases::plain);
    EXPECT_EQ(full.size, 12);
    EXPECT_FALSE(full.length);
    EXPECT_EQ(full.submenuLevel, 2);
    EXPECT_TRUE(full.isSeparator);
    EXPECT_FALSE(full.isDisabled);

    // Which of id and identifier is used depends on the form. The log form prefers identifier and
    // falls back to id, so it gives "b", or "a" when only id exists. The assignee form reads only
    // id, so it gives "a", or "" when only identifier exists.
    const Object &badge = object(R"({"id":"a","identifier":"b"})");
    EXPECT_EQ(logAvatarFromDictionary(badge, AvatarForm::log).identifier, "b");
    EXPECT_EQ(logAvatarFromDictionary(badge, AvatarForm::assignee).identifier, "a");
    EXPECT_EQ(logAvatarFromDictionary(object(R"({"identifier":"b"})"), AvatarForm::assignee).identifier, "");
    EXPECT_EQ(logAvatarFromDictionary(object(R"({"id":"a"})"), AvatarForm::log).identifier, "a");
}

// A marker is kept only when lat and lng are both numbers. A string, a missing or a null
// coordinate drops the whole marker, while zero coordinates are kept.
TEST(PushValueParsers, EntriesWithoutTheirRequiredFieldGiveNone)
{
    // Whole-degree coordinates are taken as well: they arrive as integers.
    struct MarkerCase
    {
        const char *in;
        bool kept;
    } markers[] = {
        { R"({"lat":52.5,"lng":13.25})", true },
        { R"({"lat":52,"lng":13})", true },
        { R"({"lat":0,"lng":0})", true },
        { R"({"lat":"52.5","lng":13.25})", false },
        { R"({"lat":52.5})", false },
        { R"({"lng":13.25,"lat":null})", false },
    };
    for (const auto &c : markers)
        EXPECT_EQ(mapMarkerFromDictionary(object(c.in)).has_value(), c.kept) << c.in;
    // The integer lat 52 reads back as the double 52.0.
    auto marker = mapMarkerFromDictionary(object(R"({"lat":52,"lng":13.5,"label":"B"})"));
    EXPECT_DOUBLE_EQ(marker->lat, 52.0);
    EXPECT_EQ(marker->label, "B");

    // A stage needs a name. Its status text keeps its original case and defaults to "pending" when
    // absent.
    EXPECT_FALSE(stageItemFromDictionary(object(R"({"status":"done"})")));
    auto stage = stageItemFromDictionary(object(R"({"name":"build","status":"Running"})"));
    EXPECT_EQ(stage->status, "Running");
    EXPECT_EQ(stageItemFromDictionary(object(R"({"name":"n"})"))->status, "pending");

    // A checklist item needs text, and completed must be a boolean, so the integer 1 reads as
    // false.
    EXPECT_FALSE(checklistItemFromDictionary(object(R"({"completed":true})")));
    EXPECT_FALSE(checklistItemFromDictionary(object(R"({"text":"a","completed":1})"))->completed);
    EXPECT_TRUE(checklistItemFromDictionary(object(R"({"text":"a","completed":true})"))->completed);
}

// An empty object still yields a task: queued, with no progress and no assignee list.
TEST(PushValueParsers, PipelineTaskDefaultsAndProgress)
{
    auto bare = pipelineTaskFromDictionary(object("{}"));
    EXPECT_EQ(bare.status, PipelineTaskStatus::queued);
    EXPECT_FALSE(bare.progress);
    EXPECT_FALSE(bare.assignees);

    // A finished task's progress of 1 arrives as an integer and is kept.
    EXPECT_EQ(pipelineTaskFromDictionary(object(R"({"progress":1})")).progress, 1.0);
    EXPECT_EQ(pipelineTaskFromDictionary(object(R"({"progress":0.5})")).progress, 0.5);
    // Progress given as a string is not parsed.
    EXPECT_FALSE(pipelineTaskFromDictionary(object(R"({"progress":"50%"})")).progress);

    // "In_Progress" maps to running. Assignees are read in the assignee avatar form, so the second
    // entry, which has only identifier, gets an empty identifier.
    auto task = pipelineTaskFromDictionary(object(
        R"({"id":"t1","title":"Build","status":"In_Progress","assignees":[{"id":"a"},{"identifier":"b"}]})"));
    EXPECT_EQ(task.taskId, "t1");
    EXPECT_EQ(task.status, PipelineTaskStatus::running);
    ASSERT_TRUE(task.assignees);
    ASSERT_EQ(task.assignees->size(), 2u);
    EXPECT_EQ(task.assignees->at(1).identifier, "");
    // An empty array gives a list that is present but empty, which is not the same as absent.
    auto none = pipelineTaskFromDictionary(object(R"({"assignees":[]})")).assignees;
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // A single non-object element discards the whole assignee list, rather than just that entry.
    EXPECT_FALSE(pipelineTaskFromDictionary(object(R"({"assignees":[{"id":"a"},"b"]})")).assignees);
}

// Bare strings and objects become cells, while the bare number 42, null and [1] are dropped, so
// three of the six survive. An object cell keeps its badge even though its value 42 is the wrong
// kind and reads as empty.
TEST(PushValueParsers, TableRowCellsByKind)
{
    auto row = tableRowFromDictionary(object(R"({"cells":{"a":42,"b":{"value":42,"badge":true},"c":"42",)"
                                             R"("d":{"value":"x","color":"red"},"e":null,"f":[1]}})"));
    EXPECT_EQ(row.cells.count("a"), 0u);
    ASSERT_EQ(row.cells.count("b"), 1u);
    EXPECT_EQ(row.cells.at("b").value, "");
    EXPECT_EQ(row.cells.at("b").badge, true);
    EXPECT_EQ(row.cells.at("c").value, "42");
    EXPECT_EQ(row.cells.at("d").color, "red");
    EXPECT_EQ(row.cells.size(), 3u);

    const Object &same = object(R"({"cells":{"a":"1"}})");
    // Parsing the same object twice gives different ids, so the row id is made per call and does
    // not come from the content.
    EXPECT_NE(tableRowFromDictionary(same).id, tableRowFromDictionary(same).id);
    // A cells member that is an array rather than an object yields no cells.
    EXPECT_TRUE(tableRowFromDictionary(object(R"({"cells":["x"]})")).cells.empty());

    // Array rows name each cell col0, col1 and so on by position, and store each element's text
    // form, so 1 becomes "1" and true becomes "true".
    auto fromArray = tableRowFromArray(*value(R"([1, "text", true, 2.5])").array());
    EXPECT_EQ(fromArray.cells.at("col0").value, "1");
    EXPECT_EQ(fromArray.cells.at("col1").value, "text");
    EXPECT_EQ(fromArray.cells.at("col2").value, "true");
    EXPECT_EQ(fromArray.cells.at("col3").value, "2.5");
}
