/*
 * Tests decoding and re-encoding of grouped card payloads through the shared case runner: readers
 * maps a case name to a round-trip reader for one type, and each Case gives that name, an input
 * and the expected written JSON, or null for the malformed inputs. Separate tests check list
 * identities, table row ids and cells, and how avatar initials are formed.
 */
#include "model/AvatarGroupData.h"
#include "model/Json.h"
#include "model/MetricDeltaData.h"
#include "model/PipelineData.h"
#include "model/StagesData.h"
#include "model/StatusGroupData.h"
#include "model/TableData.h"

#include "PayloadCases.h"

#include <gtest/gtest.h>

using namespace quillpane;
using payloadcases::Case;
using payloadcases::roundTrip;

namespace {

// Only the encoded cells object is returned, so the cases below compare cells without the
// generated row id.
Json cellsOf(const char *row)
{
    return TableRow::fromJson(json::parse(row)).toJson()["cells"];
}

} // namespace

// Written keys follow each type's own order, not the input's. Status and presence words are
// matched leniently, falling back to unknown, queued or absent, while structural errors such as a
// missing label or a number where a string belongs still fail.
TEST(GroupPayloads, DecodeAndWriteBack)
{
    const payloadcases::Readers readers {
        { "service", roundTrip<StatusGroupItem>() }, { "statusGroup", roundTrip<StatusGroupData>() },
        { "user", roundTrip<AvatarUser>() },         { "avatarGroup", roundTrip<AvatarGroupData>() },
        { "metric", roundTrip<MetricDeltaData>() },  { "column", roundTrip<TableColumn>() },
        { "stage", roundTrip<StageItem>() },         { "stages", roundTrip<StagesData>() },
        { "task", roundTrip<PipelineTask>() },       { "pipeline", roundTrip<PipelineData>() },
    };
    const Case cases[] = {
        // Service statuses never fail: exact value, then keyword, then unknown.
        { "service", R"({"label":"api"})", R"({"label":"api","status":"unknown"})" },
        { "service", R"({"label":"api","status":null})", R"({"label":"api","status":"unknown"})" },
        { "service", R"({"label":"api","status":3})", R"({"label":"api","status":"unknown"})" },
        { "service", R"({"label":"api","status":""})", R"({"label":"api","status":"unknown"})" },
        { "service", R"({"label":"api","status":"ONLINE"})", R"({"label":"api","status":"up"})" },
        { "service", R"({"label":"api","status":"Maintenance"})",
          R"({"label":"api","status":"maintenance"})" },
        { "service", R"({"url":"u","status":"up","message":"m","label":"api"})",
          R"({"label":"api","status":"up","message":"m","url":"u"})" },
        { "service", R"({"status":"up"})", nullptr },
        { "service", R"({"label":"api","message":5})", nullptr },
        { "statusGroup", R"({"services":[{"label":"a"},{"status":"up"}]})", nullptr },
        { "statusGroup", R"({"services":[],"compact":true})", R"({"services":[],"compact":true})" },
        { "statusGroup", R"({"showLabels":true})", nullptr },
        // Presence: exact value, then presence words in any case, else absent.
        { "user", R"({"name":"Ann","status":"Do Not Disturb"})", R"({"name":"Ann","status":"busy"})" },
        { "user", R"({"name":"Ann","status":"DND"})", R"({"name":"Ann","status":"busy"})" },
        { "user", R"({"name":"Ann","status":"idle"})", R"({"name":"Ann","status":"away"})" },
        { "user", R"({"name":"Ann","status":"unavailable"})", R"({"name":"Ann","status":"offline"})" },
        { "user", R"({"name":"Ann","status":"on holiday"})", R"({"name":"Ann"})" },
        { "user", R"({"name":"Ann","status":false})", R"({"name":"Ann"})" },
        { "user",
          R"({"name":"Ann","color":"#abc","role":"dev","status":"active","initials":"a","avatar":"p"})",
          R"({"name":"Ann","avatar":"p","initials":"a","status":"active","role":"dev","color":"#abc"})" },
        { "avatarGroup", R"({"users":[],"maxDisplay":2.5})", nullptr },
        { "avatarGroup", R"({"users":[],"maxDisplay":"3"})", nullptr },
        { "avatarGroup", R"({"users":[],"maxDisplay":3.0,"size":"large"})",
          R"({"users":[],"maxDisplay":3,"size":"large"})" },
        // Metric deltas compute nothing.
        { "metric", R"({"current":5})", R"({"current":5.0})" },
        { "metric", R"({"current":5,"previous":3})", R"({"current":5,"previous":3})" },
        { "metric", R"({"previous":3})", nullptr },
        { "metric", R"({"current":1,"sparkline":[1,2.5]})", R"({"current":1,"sparkline":[1,2.5]})" },
        { "metric", R"({"current":1,"sparkline":[1,"2"]})", nullptr },
        { "column", R"({"key":"k","width":"40"})", R"({"key":"k","width":"40"})" },
        { "column", R"({"key":"k","width":40})", nullptr },
        // Stage words are kept exactly as received.
        { "stage", R"({"name":"Build","status":"In_Progress"})",
          R"({"name":"Build","status":"In_Progress"})" },
        { "stage", R"({"name":"Build"})", nullptr },
        { "stages", R"({"stages":[],"vertical":false,"summary":"s"})",
          R"({"stages":[],"vertical":false,"summary":"s"})" },
        // Task statuses: exact, then keyword, else queued.
        { "task", R"({"title":"t"})", R"({"title":"t","status":"queued"})" },
        { "task", R"({"title":"t","status":"in_progress"})", R"({"title":"t","status":"running"})" },
        { "task", R"({"title":"t","status":"nonsense"})", R"({"title":"t","status":"queued"})" },
        { "task", R"({"title":"t","id":"","progress":1.5,"assignees":[{"id":"a"}]})",
          R"({"id":"","title":"t","status":"queued","progress":1.5,"assignees":[{"id":"a"}]})" },
        { "task", R"({"title":"t","id":7})", nullptr },
        { "pipeline", R"({"tasks":[{"title":"t","id":7}]})", nullptr },
        { "pipeline", R"({"tasks":[],"maxDisplay":1.5})", nullptr },
        { "pipeline", R"({"tasks":[{"title":"t","status":"done"}],"showEta":true})",
          R"({"tasks":[{"title":"t","status":"done"}],"showEta":true})" },
    };
    payloadcases::expectCases(readers, cases);
}

// id() uses taskId when it is set, even to an empty string, and falls back to the title only when
// taskId is unset; the other items use their first field.
TEST(GroupPayloads, IdentitiesOfListElements)
{
    PipelineTask task;
    task.title = "Build";
    EXPECT_EQ(task.id(), "Build");
    task.taskId = "";
    EXPECT_EQ(task.id(), "");
    EXPECT_EQ((StatusGroupItem { "api", ServiceStatus::up, {}, {} }.id()), "api");
    EXPECT_EQ((StageItem { "Deploy", "done", {}, {}, {} }.id()), "Deploy");
    EXPECT_EQ((TableColumn { "cpu", {}, {}, {} }.id()), "cpu");
}

// A valid UUID is kept and written in upper case. Anything else, whether null, a number or a
// non-UUID string, gets a new random id on every decode, and because that id is written out,
// reading the output keeps it.
TEST(GroupPayloads, TableRowIdsAreKeptOrGenerated)
{
    const auto lower = TableRow::fromJson(json::parse(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})"));
    EXPECT_EQ(lower.toJson()["id"], "0F8FAD5B-D9CB-469F-A165-70867728950E");

    for (const char *row : { R"({})", R"({"id":null})", R"({"id":5})", R"({"id":"row-1"})" }) {
        SCOPED_TRACE(row);
        const auto first = TableRow::fromJson(json::parse(row));
        const auto second = TableRow::fromJson(json::parse(row));
        EXPECT_NE(first.id, second.id);
        // The generated id survives a write and a read.
        EXPECT_EQ(TableRow::fromJson(first.toJson()).id, first.id);
    }
}

// Cells must be either all plain strings or all objects with a string value, and plain strings are
// written as {"value":...}. Keys come out sorted, so "b","a" in gives "a","b" out.
TEST(GroupPayloads, TableRowCellsAreTolerant)
{
    EXPECT_EQ(cellsOf(R"({"cells":{"b":"2","a":"1"}})"),
              json::parse(R"({"a":{"value":"1"},"b":{"value":"2"}})"));
    EXPECT_EQ(cellsOf(R"({"cells":{"a":{"value":"1","badge":true,"color":"red"}}})"),
              json::parse(R"({"a":{"value":"1","color":"red","badge":true}})"));
    // Anything else gives an empty row, never a failed table.
    for (const char *row : {
             R"({"cells":{"a":"1","b":{"value":"2"}}})", // mixed
             R"({"cells":{"a":1}})",
             R"({"cells":{"a":null}})",
             R"({"cells":{"a":{"color":"red"}}})", // cell without value
             R"({"cells":{"a":{"value":3}}})",
             R"({"cells":["a"]})",
             R"({"cells":null})",
             R"({})",
         })
        EXPECT_EQ(cellsOf(row), Json::object()) << row;

    // Equal rows encode identically whatever the member order they came in.
    const auto a = TableRow::fromJson(
        json::parse(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","cells":{"x":"1","y":"2"}})"));
    const auto b = TableRow::fromJson(
        json::parse(R"({"cells":{"y":"2","x":"1"},"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})"));
    // Sorted cell keys and the upper-case id make the two dumps equal.
    EXPECT_EQ(json::dump(a.toJson()), json::dump(b.toJson()));
}

// Bad cells empty only their own row, and a cell with no matching column is kept. A row that is
// not an object, a numeric column width, missing rows or a fractional maxRows fails the whole
// table.
TEST(GroupPayloads, TableFailsOnlyOnMalformedColumnsOrRowShapes)
{
    const auto table = TableData::fromJson(json::parse(
        R"({"columns":[{"key":"a","label":"A"}],"rows":[{"cells":{"a":"1","zz":"kept"}},{"cells":{"a":5}}],"maxRows":10})"));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].cells.size(), 2u); // a cell without a column is kept
    EXPECT_TRUE(table.rows[1].cells.empty());
    EXPECT_EQ(table.maxRows, 10);

    for (const char *bad : {
             R"({"columns":[],"rows":[["a"]]})",
             R"({"columns":[{"key":"a","width":3}],"rows":[]})",
             R"({"columns":[]})",
             R"({"columns":[],"rows":[],"maxRows":1.5})",
         })
        EXPECT_THROW(TableData::fromJson(json::parse(bad)), DecodeError) << bad;
}

// Non-empty initials are used unchanged. Otherwise the first characters of the first two words
// separated by spaces are upper-cased, and a single word gives its first two characters; "ann bo
// cy" gives "AB". A character is a user-perceived one, so a combining sequence or an emoji counts
// once.
TEST(GroupPayloads, DisplayInitials)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> initials;
        const char *expected;
    };
    const Case cases[] = {
        { "Ann Lee", std::string("ab"), "ab" }, // given initials unchanged
        { "Ann Lee", std::string(""), "AL" }, // empty initials count as absent
        { "ann lee", {}, "AL" },
        { "ann bo cy", {}, "AB" },
        { "  ann   lee ", {}, "AL" },
        { "ann", {}, "AN" },
        { "a", {}, "A" },
        { "", {}, "" },
        { "ann\tlee", {}, "AN" }, // a tab does not split
        { "\u00e9mile zola", {}, "\u00c9Z" },
        { "e\u0301mile", {}, "E\u0301M" }, // a combining sequence is one character
        { "\U0001F600 smile", {}, "\U0001F600S" }, // so is an emoji
    };
    for (const auto &c : cases) {
        AvatarUser u;
        u.name = c.name;
        u.initials = c.initials;
        EXPECT_EQ(u.displayInitials(), c.expected) << c.name;
    }
}
