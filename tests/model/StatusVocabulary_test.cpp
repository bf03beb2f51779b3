/*
 * Pins the keyword vocabularies that turn free-form status text into enums, colour names and
 * symbol names, and contrasts them with the strict JSON coding of the same enums. The keyword
 * readers are lenient, and each type has its own matching rule: substring, whole text, or an
 * underscore or spaced form. The FromJson readers accept only exact raw values and throw
 * DecodeError with a message naming the type and the text, optionally behind a path.
 */
#include "model/Json.h"
#include "model/LogEntry.h"
#include "model/PipelineTask.h"
#include "model/PipelineTaskStatus.h"
#include "model/ServiceStatus.h"
#include "model/StageStatus.h"
#include "model/StatusLevel.h"
#include "model/UserPresence.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillpane;

// More worked rows: "Build FAILED but done" reaches success because success is tried before error.
// "no" is error only as the whole text, so "nope" is unknown. "In Progress" is pending but
// "in_progress" is not, so spaces and underscores are not interchangeable here.
TEST(StatusVocabulary, StatusLevelFromKeyword)
{
    struct Case
    {
        const char *text;
        StatusLevel level;
    };
    // Substring matching with the success group first is deliberate and relied on: these
    // rows pin its odd-looking consequences so nobody "fixes" them.
    const Case cases[] = {
        { "inactive", StatusLevel::success }, // holds "active"
        { "unhealthy", StatusLevel::success }, // holds "healthy"
        { "incomplete", StatusLevel::success }, // holds "complete"
        { "broken", StatusLevel::success }, // holds "ok"
        { "Build FAILED but done", StatusLevel::success },
        { "UP", StatusLevel::success },
        { "upstream", StatusLevel::unknown }, // "up" only as the whole text
        { "yes", StatusLevel::success },
        { "True", StatusLevel::success },
        { "\u2705 deployed", StatusLevel::success },
        { "\u2713", StatusLevel::success },
        { "shutdown", StatusLevel::error }, // holds "down"
        { "no", StatusLevel::error },
        { "nope", StatusLevel::unknown },
        { "false", StatusLevel::error },
        { "\u274C", StatusLevel::error },
        { "\u2717 x", StatusLevel::error },
        { "Degraded performance", StatusLevel::warning },
        { "\u26A0 disk", StatusLevel::warning },
        { "\u26A0\uFE0F disk", StatusLevel::unknown }, // variation selector: another character
        { "In Progress", StatusLevel::pending },
        { "in_progress", StatusLevel::unknown },
        { "\u23F3", StatusLevel::pending },
        { "queued", StatusLevel::pending },
        { "see notes", StatusLevel::info },
        { "information", StatusLevel::info },
        { "", StatusLevel::unknown },
        { "x \u2705", StatusLevel::unknown }, // symbols count only in first position
    };
    // Each row streams its own text, so a failure names the input.
    for (const auto &c : cases)
        EXPECT_EQ(statusLevelFromKeyword(c.text), c.level) << c.text;
}

// Service keywords are matched on the whole text, case-insensitively: "Healthy" is up, but "
// healthy" with a leading space is unknown, and "complete" is not a service word at all.
TEST(StatusVocabulary, ServiceAndTaskKeywords)
{
    struct ServiceCase
    {
        const char *text;
        ServiceStatus status;
    };
    const ServiceCase services[] = {
        { "Healthy", ServiceStatus::up },
        { " healthy", ServiceStatus::unknown },
        { "OK", ServiceStatus::up },
        { "complete", ServiceStatus::unknown },
        { "FAILED", ServiceStatus::down },
        { "Warn", ServiceStatus::degraded },
        { "deploying", ServiceStatus::maintenance },
        { "", ServiceStatus::unknown },
    };
    for (const auto &c : services)
        EXPECT_EQ(serviceStatusFromKeyword(c.text), c.status) << c.text;

    struct TaskCase
    {
        const char *text;
        PipelineTaskStatus status;
    };
    // Task keywords need the exact word: "completed" is done, but "complete" falls back to queued.
    // The underscore form "IN_PROGRESS" is running while the spaced form is queued, and unknown or
    // empty text also defaults to queued.
    const TaskCase tasks[] = {
        { "complete", PipelineTaskStatus::queued },    { "completed", PipelineTaskStatus::done },
        { "in progress", PipelineTaskStatus::queued }, { "IN_PROGRESS", PipelineTaskStatus::running },
        { "Paused", PipelineTaskStatus::blocked },     { "error", PipelineTaskStatus::failed },
        { "whatever", PipelineTaskStatus::queued },    { "", PipelineTaskStatus::queued },
    };
    for (const auto &c : tasks)
        EXPECT_EQ(pipelineTaskStatusFromKeyword(c.text), c.status) << c.text;
}

// Colour, symbol and active flag all come from the same status text. Words that match nothing
// share the gray circle default, and only "Running" counts as active among these rows.
TEST(StatusVocabulary, StageWords)
{
    struct Case
    {
        const char *status;
        const char *color;
        const char *symbol;
        bool active;
    };
    const Case cases[] = {
        { "complete", "gray", "circle", false }, // only "completed" is finished
        { "Completed", "green", "checkmark.circle.fill", false },
        { "Paused", "orange", "pause.circle.fill", false },
        { "warn", "orange", "exclamationmark.triangle.fill", false },
        { "Running", "blue", "circle.fill", true },
        { "in progress", "gray", "circle", false },
        { "started", "gray", "circle", false },
        { "failure", "red", "xmark.circle.fill", false },
        { "skip", "gray", "minus.circle", false },
        { "canceled", "gray", "xmark.circle", false },
        { "", "gray", "circle", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(stageStatusColorName(c.status), c.color);
        EXPECT_EQ(stageStatusSymbolName(c.status), c.symbol);
        EXPECT_EQ(isActiveStatusKeyword(c.status), c.active);
    }
}

// The summary reports only queued and running counts, queued first, joined by two spaces, with
// zero counts left out. For example, two queued, one running and three done give "2 queued  1
// running".
TEST(StatusVocabulary, PipelineSummary)
{
    auto task = [](PipelineTaskStatus s) {
        PipelineTask t;
        t.title = "t";
        t.status = s;
        return t;
    };
    using S = PipelineTaskStatus;
    EXPECT_EQ(pipelineStatusSummary({ task(S::queued), task(S::done), task(S::running), task(S::queued),
                                      task(S::done), task(S::done) }),
              "2 queued  1 running");
    EXPECT_EQ(pipelineStatusSummary({ task(S::running) }), "1 running");
    // Done, failed and blocked are never counted, so a list of only those gives the same empty
    // string as an empty list.
    EXPECT_EQ(pipelineStatusSummary({ task(S::done), task(S::failed), task(S::blocked) }), "");
    EXPECT_EQ(pipelineStatusSummary({}), "");
}

TEST(StatusVocabulary, LogColours)
{
    auto entry = [](std::optional<std::string> level, std::optional<std::string> tag,
                    std::optional<std::string> tagColor = {}) {
        LogEntry e;
        e.message = "m";
        e.level = std::move(level);
        e.tag = std::move(tag);
        e.tagColor = std::move(tagColor);
        return e;
    };
    // Level colours match case-insensitively and accept short forms like "Err". "fatal" and an
    // absent level both give primary.
    EXPECT_EQ(entry("WARNING", {}).levelColorName(), "orange");
    EXPECT_EQ(entry("fatal", {}).levelColorName(), "primary");
    EXPECT_EQ(entry("Err", {}).levelColorName(), "red");
    EXPECT_EQ(entry("debug", {}).levelColorName(), "gray");
    EXPECT_EQ(entry("info", {}).levelColorName(), "blue");
    EXPECT_EQ(entry({}, {}).levelColorName(), "primary");

    EXPECT_EQ(entry({}, "handoff").tagColorName(), "green");
    EXPECT_EQ(entry({}, "deploy").tagColorName(), "gray");
    EXPECT_EQ(entry({}, "Response").tagColorName(), "blue");
    EXPECT_EQ(entry({}, "error").tagColorName(), "red");
    EXPECT_EQ(entry({}, {}).tagColorName(), "gray");
    // A present tagColor is returned verbatim instead of the tag lookup, even when it is an empty
    // string and no tag is set.
    EXPECT_EQ(entry({}, "ALERT", "#ff0000").tagColorName(), "#ff0000");
    EXPECT_EQ(entry({}, {}, "").tagColorName(), "");
}

// JSON reading is exact and case-sensitive: "Up" throws from serviceStatusFromJson, though the
// keyword reader maps it. Every StatusLevel round-trips through toJson, and
// statusLevelFromRawValue rejects "Success" by returning nullopt instead of throwing.
TEST(StatusVocabulary, JsonCodingIsExact)
{
    EXPECT_EQ(serviceStatusFromJson(Json("up")), ServiceStatus::up);
    EXPECT_THROW(serviceStatusFromJson(Json("Up")), DecodeError);
    EXPECT_EQ(serviceStatusFromKeyword("Up"), ServiceStatus::up);
    EXPECT_THROW(statusLevelFromJson(Json(1)), DecodeError);
    EXPECT_THROW(pipelineTaskStatusFromJson(Json("in_progress")), DecodeError);
    EXPECT_THROW(userPresenceFromJson(Json("online")), DecodeError);
    EXPECT_EQ(userPresenceFromJson(Json("busy")), UserPresence::busy);
    for (auto l : { StatusLevel::success, StatusLevel::warning, StatusLevel::error, StatusLevel::info,
                    StatusLevel::pending, StatusLevel::unknown })
        EXPECT_EQ(statusLevelFromJson(toJson(l)), l);
    EXPECT_EQ(toJson(PipelineTaskStatus::blocked), Json("blocked"));
    EXPECT_EQ(statusLevelFromRawValue("Success"), std::nullopt);
}

// The optional second argument is a path that prefixes the message with a colon. Without it the
// message starts directly at "unknown".
TEST(StatusVocabulary, JsonFailuresNameTheTypeAndTheText)
{
    struct Case
    {
        std::function<void()> read;
        const char *message;
    };
    const Case cases[] = {
        { [] { serviceStatusFromJson(Json("Up"), "items[0].status"); },
          R"(items[0].status: unknown ServiceStatus value "Up")" },
        { [] { pipelineTaskStatusFromJson(Json("in_progress")); },
          R"(unknown PipelineTaskStatus value "in_progress")" },
        { [] { statusLevelFromJson(Json("ok"), "level"); }, R"(level: unknown StatusLevel value "ok")" },
        { [] { userPresenceFromJson(Json("online")); }, R"(unknown UserPresence value "online")" },
    };
    for (const auto &c : cases) {
        try {
            c.read();
            // Reaching this line means the reader accepted text it should have rejected.
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const DecodeError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
