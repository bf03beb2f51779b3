/*
 * Tests CardValue, a value tagged with one CardValueType and one payload per kind, through toJson
 * and fromItemJson, which takes the kind apart from the JSON value. One sample per kind, in
 * declaration order, must survive writing and reading. A table of cases pins lenient reading:
 * wrong or partial input falls back to a bare form and then to the kind's default instead of
 * throwing. The last tests check payload access by kind and the text names and lookups of
 * CardValueType.
 */
#include "model/CardValue.h"
#include "model/Json.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// A null valueJson passes a null pointer, meaning the item has no "value" key. That differs from
// the text "null", which parses to a JSON null.
CardValue readValue(CardValueType kind, const char *valueJson)
{
    if (!valueJson)
        return CardValue::fromItemJson(kind, nullptr);
    const Json v = json::parse(valueJson);
    return CardValue::fromItemJson(kind, &v);
}

// A menu row with every field present, reused below to build the menu inputs.
constexpr const char *kMenuRow =
    R"({"title":"a","submenuLevel":0,"isDisabled":false,"isAlternate":false,"isSeparator":false,"showInMenuBarOnly":false})";

// One value of every kind, with payloads that exercise optional fields.
std::vector<CardValue> sampleValues()
{
    // The row is built positionally, so the values follow MenuItemData's member order.
    MenuItemData row { "Row", std::string("v"), {}, {}, {}, {}, 12, {}, 1, false, true, false, false };
    TableData table;
    table.columns = { TableColumn { "a", std::string("A"), std::string("right"), {} } };
    TableRow tableRow;
    tableRow.cells["a"] = TableCell { "1", std::string("red"), {}, true };
    table.rows = { tableRow };
    table.maxRows = 5;
    MetricDeltaData metric;
    metric.current = 4;
    metric.previous = 2;
    metric.sparkline = std::vector<double> { 1, 2 };
    PipelineTask task;
    task.taskId = "t1";
    task.title = "Build";
    task.status = PipelineTaskStatus::running;
    task.assignees = std::vector<LogAvatar> { LogAvatar { "ann", {}, {} } };

    // The order must match CardValueType's declaration order, because the test below checks each
    // sample's index against its type.
    return {
        CardValue::text("hello"),
        CardValue::number(-2.5),
        CardValue::array({ 1, 2.5, -3 }),
        CardValue::progress(1.5), // not clamped
        CardValue::status("All systems healthy", StatusLevel::success),
        CardValue::image("data:image/png;base64,AAAA"),
        CardValue::message("hi there"),
        CardValue::map(MapData { { MapMarker { 52.52, 13.405, std::string("Berlin"), {}, {} } } }),
        CardValue::timer(TimerData { 1700000000, std::string("elapsed"), {} }),
        CardValue::gauge(GaugeData { 40, 80, {}, std::string("%") }),
        CardValue::link(LinkData { "https://example.org", std::string("Example") }),
        CardValue::list({ ListItemData { "one", {}, {}, {}, std::string("https://x") } }),
        CardValue::qrcode("WIFI:S:net;;"),
        CardValue::code(CodeData { "print(1)\n", std::string("python") }),
        CardValue::log({ LogEntry { "started",
                                    std::string("12:00"),
                                    std::string("info"),
                                    {},
                                    {},
                                    LogAvatar { "bot", {}, {} },
                                    {} } }),
        CardValue::statusGroup(
            StatusGroupData { { StatusGroupItem { "api", ServiceStatus::degraded, {}, {} } }, true, {} }),
        CardValue::avatarGroup(AvatarGroupData {
            { AvatarUser { "Ann", {}, {}, UserPresence::away, {}, {} } }, 3, {}, true, {} }),
        CardValue::metricDelta(metric),
        CardValue::table(table),
        CardValue::checklist({ ChecklistItem { "milk", true }, ChecklistItem { "eggs", false } }),
        CardValue::pipeline(PipelineData { { task }, true, {}, {}, std::string("1 running") }),
        CardValue::menu(MenuData { { row }, 1, true }),
        CardValue::stages(StagesData { { StageItem { "Deploy", "Running", {}, {}, {} } }, {}, {}, true, {} }),
    };
}

} // namespace

TEST(CardValue, EveryKindSurvivesWriteAndRead)
{
    const auto values = sampleValues();
    // Comparing against kCardValueTypeCount means a newly added kind fails here until a sample is
    // added for it.
    ASSERT_EQ(values.size(), kCardValueTypeCount);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CardValue &v = values[i];
        ASSERT_EQ(static_cast<std::size_t>(v.type()), i) << "samples follow declaration order";
        SCOPED_TRACE(std::string(rawValue(v.type())));
        const Json written = v.toJson();
        const CardValue back = CardValue::fromItemJson(v.type(), &written);
        EXPECT_EQ(back.type(), v.type());
        // The dumped texts are compared, not the values, because some payloads are rebuilt on
        // reading (a status level is derived again), so only the written form must be stable.
        EXPECT_EQ(json::dump(back.toJson()), json::dump(written));
    }
}

TEST(CardValue, StatusLevelIsDerivedAgainFromTheLabel)
{
    // The level passed is success, but only the label is written. Reading derives the level from
    // the label, so "Build failed" comes back as error.
    const CardValue v = CardValue::status("Build failed", StatusLevel::success);
    EXPECT_EQ(v.toJson(), Json("Build failed")); // level not written
    const Json written = v.toJson();
    const auto back = CardValue::fromItemJson(CardValueType::status, &written).get<CardValueType::status>();
    EXPECT_EQ(back.label, "Build failed");
    EXPECT_EQ(back.level, StatusLevel::error);
}

TEST(CardValue, LenientReadingFallsBackToBareFormsThenDefaults)
{
    struct Case
    {
        CardValueType kind;
        const char *value; // nullptr: no "value" at all
        const char *written;
    };
    const std::string menuList = std::string("[") + kMenuRow + "]";
    const std::string menuNoHeaderCount = std::string(R"({"items":[)") + kMenuRow + "]}";
    const std::string menuFromList = std::string(R"({"items":[)") + kMenuRow + R"(],"headerItemCount":0})";
    using K = CardValueType;
    // A wrongly typed value gives the default: "42" as a number reads 0, and a number written back
    // shows as 7.0. One bad element empties a whole list or checklist. Bare scalars lift into
    // object forms, such as 90 into a timer target or a string into a link url or code source.
    const Case cases[] = {
        { K::text, "12", R"("")" },
        { K::text, nullptr, R"("")" },
        { K::number, R"("42")", "0" },
        { K::number, nullptr, "0" },
        { K::number, "7", "7.0" },
        { K::array, R"([1,"2"])", "[]" },
        { K::array, "[1,2]", "[1.0,2.0]" },
        { K::progress, "true", "0" },
        { K::status, "5", R"("Unknown")" },
        { K::qrcode, "{}", R"("")" },
        { K::timer, "90", R"({"target":90})" },
        { K::timer, R"("90")", R"({"target":0})" },
        { K::gauge, R"({"max":5})", R"({"value":0})" }, // never a partly read object
        { K::gauge, "0.5", R"({"value":0.5})" },
        { K::link, R"("https://x")", R"({"url":"https://x"})" },
        { K::link, "null", R"({"url":""})" },
        { K::code, R"("ls -l")", R"({"source":"ls -l"})" },
        { K::list, R"([{"text":"a"},{"subtitle":"no text"}])", "[]" },
        { K::list, R"({"text":"a"})", "[]" },
        { K::log, R"([{"message":"m"}])", R"([{"message":"m"}])" },
        { K::checklist, R"([{"text":"a","completed":"yes"}])", "[]" },
        { K::statusGroup, R"([{"label":"api","status":"OK"}])",
          R"({"services":[{"label":"api","status":"up"}]})" },
        { K::statusGroup, R"({"services":[{"label":"api"}],"compact":"no"})", R"({"services":[]})" },
        { K::avatarGroup, R"([{"name":"Ann"}])", R"({"users":[{"name":"Ann"}]})" },
        { K::metricDelta, "3", R"({"current":3})" },
        { K::metricDelta, R"({"current":"3"})", R"({"current":0})" },
        { K::table, "[]", R"({"columns":[],"rows":[]})" },
        { K::pipeline, R"([{"title":"t","status":"failed"}])",
          R"({"tasks":[{"title":"t","status":"failed"}]})" },
        { K::menu, menuList.c_str(), menuFromList.c_str() },
        { K::menu, menuNoHeaderCount.c_str(), R"({"items":[],"headerItemCount":0})" },
        { K::stages, R"([{"name":"a","status":"x"}])", R"({"stages":[{"name":"a","status":"x"}]})" },
        { K::map, "{}", R"({"markers":[]})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.kind)) + " " + (c.value ? c.value : "<absent>"));
        const CardValue v = readValue(c.kind, c.value);
        EXPECT_EQ(v.type(), c.kind);
        EXPECT_EQ(v.toJson(), json::parse(c.written));
    }

    // A non-string status reads with the label "Unknown" and level unknown.
    const auto status = readValue(CardValueType::status, "5").get<CardValueType::status>();
    EXPECT_EQ(status.level, StatusLevel::unknown);
}

TEST(CardValue, PayloadAccessIsByKind)
{
    const CardValue v = CardValue::progress(0.5);
    EXPECT_EQ(v.type(), CardValueType::progress);
    EXPECT_EQ(v.get<CardValueType::progress>(), 0.5);
    // Access checks the kind, not only the payload type: progress and number both hold a double,
    // yet number access gives nullptr from getIf and throws from get.
    EXPECT_EQ(v.getIf<CardValueType::number>(), nullptr); // same payload type, other kind
    EXPECT_THROW(v.get<CardValueType::number>(), std::bad_variant_access);
    EXPECT_EQ(CardValue().type(), CardValueType::text);

    // Copies are independent.
    CardValue list = CardValue::checklist({ ChecklistItem { "a", false } });
    // Reassigning the original after copying leaves the copy's checklist untouched.
    CardValue copy = list;
    list = CardValue::text("x");
    EXPECT_EQ(copy.get<CardValueType::checklist>().size(), 1u);
}

TEST(CardValueType, TextsAndLookups)
{
    const char *names[] = { "text",    "number",    "array",    "progress",    "status",      "image",
                            "message", "map",       "timer",    "gauge",       "link",        "list",
                            "qrcode",  "code",      "log",      "statusGroup", "avatarGroup", "metricDelta",
                            "table",   "checklist", "pipeline", "menu",        "stages" };
    // The names array follows declaration order, so the loop also checks that each kind's enum
    // value equals its index.
    ASSERT_EQ(std::size(names), kCardValueTypeCount);
    for (std::size_t i = 0; i < kCardValueTypeCount; ++i) {
        const auto kind = allCardValueTypes()[i];
        EXPECT_EQ(static_cast<std::size_t>(kind), i);
        EXPECT_EQ(rawValue(kind), names[i]);
        EXPECT_EQ(cardValueTypeFromRawValue(names[i]), kind);
        EXPECT_EQ(cardValueTypeFromJson(toJson(kind)), kind);
    }

    // Raw-name lookup is exact: an unknown word, other letter case or an empty string gives
    // nullopt.
    EXPECT_EQ(cardValueTypeFromRawValue("string"), std::nullopt);
    EXPECT_EQ(cardValueTypeFromRawValue("Number"), std::nullopt);
    EXPECT_EQ(cardValueTypeFromRawValue(""), std::nullopt);

    // Item type words that are not a kind, "string" and "Number" included, fall back to text
    // instead of failing.
    EXPECT_EQ(cardValueTypeForItemType("string"), CardValueType::text);
    EXPECT_EQ(cardValueTypeForItemType("Number"), CardValueType::text);
    EXPECT_EQ(cardValueTypeForItemType("gauge"), CardValueType::gauge);

    // From JSON, "string" is accepted as text while toJson writes "text". Other unknown words
    // throw a DecodeError that carries the problem text and the path passed as the second
    // argument.
    EXPECT_EQ(cardValueTypeFromJson(Json("string")), CardValueType::text);
    EXPECT_EQ(toJson(CardValueType::text), Json("text"));
    try {
        cardValueTypeFromJson(Json("Number"), "rules[0].action.overrideType");
        FAIL() << "expected a decoding error";
    } catch (const DecodeError &e) {
        EXPECT_EQ(e.problem(), "Unknown CardValueType: Number");
        EXPECT_EQ(e.path(), "rules[0].action.overrideType");
    }
    EXPECT_THROW(cardValueTypeFromJson(Json(3)), DecodeError);
}
