/*
 * Checks how ScriptOutput turns a script's raw output, or the result of its run, into a card fetch
 * result. readOutput tries several readings in turn. First comes push JSON whose items each carry
 * a title, type and value. If that fails for the list, the same items are read loosely. An object
 * without "items" is read as one bare push value. Menu-style lines are read next, and otherwise
 * the trimmed text becomes a simple result. Whitespace-only output is an error. read maps a
 * timed-out or failed run to typed errors without parsing.
 */
#include "sources/ScriptOutput.h"

#include "model/CardData.h"
#include "model/CardValueType.h"
#include "model/Json.h"
#include "model/ValueText.h"
#include "support/ItemTitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillpane {
namespace {

using test::titles;

// Loose items (the push reading failed): the kind comes from "type", the value stays the text.
TEST(ScriptOutputTest, LooseItemsKeepTheirTextWhateverTheKind)
{
    // Each case pairs one item with the kind and the text that the loose reading should keep for
    // it.
    struct Case
    {
        const char *item;
        CardValueType type;
        const char *text;
    };
    // Traced cases: the number 42 becomes the text "42", and "progress" is not taken as a kind, so
    // it falls back to text. A missing "type" gives text, and a missing "value" gives the empty
    // text while the kind stays number.
    const std::vector<Case> cases = {
        { R"({"title":"CPU","type":"number","value":"42%"})", CardValueType::number, "42%" },
        { R"({"title":"CPU","type":"number","value":42})", CardValueType::number, "42" },
        { R"({"title":"Load","type":"gauge","value":"0.5"})", CardValueType::gauge, "0.5" },
        { R"({"title":"Up","type":"status","value":"Down"})", CardValueType::status, "Down" },
        { R"({"title":"Bar","type":"progress","value":"0.5"})", CardValueType::text, "0.5" },
        { R"({"title":"None","value":"x"})", CardValueType::text, "x" },
        { R"({"title":"Empty","type":"number"})", CardValueType::number, "" },
    };
    // Only the pull-by-script source is set; every other card field keeps its default.
    CardConfig card;
    card.source = CardSource::pull(PullMode::script);
    for (const Case &c : cases) {
        // Labels any failure with the item under test.
        SCOPED_TRACE(c.item);
        // The second item lacks "value" and "type", so the whole list is read loosely.
        const CardFetchResult result =
            ScriptOutput::readOutput(std::string(R"({"items":[)") + c.item + R"(,{"title":"x"}]})", card);
        // ASSERT ends the case here, so the lookups below never run on a null structured result.
        ASSERT_NE(result.asStructured(), nullptr);
        const CardData &item = result.asStructured()->items.at(0);
        EXPECT_EQ(item.type, c.type);
        // Whatever kind the item is given, its value stays text in the loose reading.
        ASSERT_EQ(item.value.type(), CardValueType::text);
        EXPECT_EQ(item.value.get<CardValueType::text>(), c.text);
        // The stored form names the item's kind.
        EXPECT_EQ(item.toJson()["type"], std::string(rawValue(c.type)));
    }
}

// Walks readOutput through each reading on one card, then read through the two run failures.
TEST(ScriptOutputTest, ReadingsInOrder)
{
    CardConfig card;
    // This name becomes the title of the single menu item further down.
    card.name = "Script";
    card.source = CardSource::pull(PullMode::script);
    card.scriptPath = "/tmp/status.5m.sh";
    // The card's menu-bar defaults are copied onto loose items, as the disk item checks below.
    card.defaultMenuBar = true;
    card.defaultMenuBarBackground = "#000000";

    // Push JSON: complete push items, columns from the message.
    CardFetchResult push = ScriptOutput::readOutput(
        R"({"columns":2,"items":[{"title":"CPU","type":"number","value":12},{"title":"Up","type":"status","value":"ok"}]})",
        card);
    ASSERT_NE(push.asStructured(), nullptr);
    // Columns come from the message: 2 here, while the loose and menu readings below give 1.
    EXPECT_EQ(push.asStructured()->columns, 2);
    EXPECT_EQ(titles(push), (std::vector<std::string> { "CPU", "Up" }));
    EXPECT_EQ(push.asStructured()->items[0].type, CardValueType::number);

    // Loose items: one item lacks "type", so the push reading fails for the whole list.
    CardFetchResult loose = ScriptOutput::readOutput(
        "  {\"items\":[{\"title\":\"Disk\",\"value\":\"80%\",\"icon\":\"disk\",\"color\":\"red\"},"
        "{\"type\":\"gauge\",\"value\":\"0.5\"},{\"title\":7,\"value\":3}]}\n",
        card);
    // The input has leading spaces and a trailing newline, so surrounding whitespace is trimmed
    // before the JSON is read.
    const auto *looseItems = loose.asStructured();
    ASSERT_NE(looseItems, nullptr);
    EXPECT_EQ(looseItems->columns, 1);
    ASSERT_EQ(looseItems->items.size(), 3u);
    const CardData &disk = looseItems->items[0];
    EXPECT_EQ(disk.title, "Disk");
    EXPECT_EQ(disk.value.type(), CardValueType::text);
    EXPECT_EQ(displayText(disk.value), "80%");
    EXPECT_EQ(disk.icon, "disk");
    EXPECT_EQ(disk.color, "red");
    // Neither field is in the item; both come from the card defaults set above.
    EXPECT_TRUE(disk.menuBar);
    EXPECT_EQ(disk.menuBarBackground, "#000000");
    EXPECT_EQ(looseItems->items[1].type, CardValueType::gauge);
    // A title that is not a string, here 7, reads as the empty title, and the number 3 shows as
    // "3".
    EXPECT_EQ(looseItems->items[2].title, "");
    EXPECT_EQ(displayText(looseItems->items[2].value), "3");
    // Ids are new per loose item and per run, so reading the same input twice gives different ids.
    EXPECT_NE(disk.id, looseItems->items[1].id);
    EXPECT_NE(disk.id,
              ScriptOutput::readOutput(R"({"items":[{"title":"Disk","value":"80%"}]})", card)
                  .asStructured()
                  ->items[0]
                  .id)
        << "loose items get new ids on every run";

    // An object without "items" is a push message with a bare value.
    CardFetchResult bare = ScriptOutput::readOutput(R"({"value":42,"title":"Answer","type":"number"})", card);
    EXPECT_EQ(titles(bare), (std::vector<std::string> { "Answer" }));

    // Menu-style lines become one menu item.
    CardFetchResult menu =
        ScriptOutput::readOutput("CPU: 12% | color=red\n---\nOpen | href=https://x.org\n", card);
    ASSERT_NE(menu.asStructured(), nullptr);
    EXPECT_EQ(menu.asStructured()->columns, 1);
    // The status line, the separator and the link line fold together into one item.
    ASSERT_EQ(menu.asStructured()->items.size(), 1u);
    EXPECT_EQ(menu.asStructured()->items[0].type, CardValueType::menu);
    // The menu item takes its title from the card name.
    EXPECT_EQ(menu.asStructured()->items[0].title, "Script");

    // Plain text is trimmed at both ends and becomes a simple result.
    EXPECT_EQ(ScriptOutput::readOutput("  hello world \n\n", card).toJson(),
              CardFetchResult::simple("hello world").toJson());
    // A JSON array is not an item message, so its text is kept unchanged.
    EXPECT_EQ(ScriptOutput::readOutput("[1,2]", card).toJson(), CardFetchResult::simple("[1,2]").toJson());
    const CardFetchResult empty = CardFetchResult::error("Empty script output", CardErrorType::parseError);
    // Whitespace-only output is a parse error, not an empty simple result.
    EXPECT_EQ(ScriptOutput::readOutput(" \n\n\t\n", card).toJson(), empty.toJson());
    // These two bytes give the same error as whitespace-only output.
    EXPECT_EQ(ScriptOutput::readOutput("\xff\xfe", card).toJson(), empty.toJson());

    // Run failures skip parsing. A timeout maps to the timeout kind, and any other error maps to a
    // server error with its message prefixed.
    EXPECT_EQ(ScriptOutput::read(ScriptResult::timeout(), card).toJson(),
              CardFetchResult::error("Script timed out", CardErrorType::timeout).toJson());
    EXPECT_EQ(ScriptOutput::read(ScriptResult::error("Exit code 3"), card).toJson(),
              CardFetchResult::error("Script error: Exit code 3", CardErrorType::serverError).toJson());
}

} // namespace
} // namespace quillpane
