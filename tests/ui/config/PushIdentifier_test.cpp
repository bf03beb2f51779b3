/*
 * Tests how a push card's identifier is cleaned from typed text and how it follows the card name.
 * cleanPushIdentifier is checked on its own. editName and sanitizePushIdentifier act on a
 * CardEditorState, and pushIdentifierManuallyEdited records whether the identifier is now the
 * user's own. A stored identifier is passed through loadCardEditorState and buildCard to show it
 * survives a rename and is cleaned only once its field is edited.
 */
#include "ui/config/PushIdentifier.h"

#include "ui/config/CardEditorBuild.h"
#include "ui/config/CardEditorState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillpane;

TEST(PushIdentifierTest, Cleaning)
{
    // Spaces become hyphens one for one, so leading, doubled and trailing spaces all survive ("
    // two  spaces " gives "--two--spaces-"). Underscores, dots, brackets, the tab and accented or
    // non-Latin letters are dropped. Input made only of dropped characters gives an empty string.
    const std::pair<const char *, const char *> cases[] = {
        { "Claude Code", "claude-code" },
        { "Gemini CLI", "gemini-cli" },
        { "  two  spaces ", "--two--spaces-" },
        { "a--b", "a--b" },
        { "Café_Crème.v2 (beta)\t!", "cafcrmev2-beta" },
        { "\xE2\x84\xAA" "elvin", "kelvin" }, // the Kelvin sign lower-cases to "k"
        { "\xC4\xB0stanbul", "istanbul" }, // "İ" lower-cases to "i" and a dot that is then dropped
        { "日本", "" },
        { "", "" },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(cleanPushIdentifier(in), out) << in;
}

namespace {

// One user edit: a name typed, an identifier typed, or a category chosen.
struct Edit
{
    enum Kind { name, identifier, category } kind;
    std::string text;
};

Edit name(std::string t)
{
    return { Edit::name, std::move(t) };
}
Edit identifier(std::string t)
{
    return { Edit::identifier, std::move(t) };
}
Edit choosePush()
{
    return { Edit::category, "" };
}

} // namespace

// Sequences of edits on a new card and the identifier and flag they leave.
TEST(PushIdentifierTest, EventSequences)
{
    // Each case starts from a fresh state whose category is push or pull and applies its edits in
    // order. It names the identifier that must result and whether it must count as the user's own.
    const struct
    {
        const char *what;
        bool startAsPush;
        std::vector<Edit> edits;
        const char *identifier;
        bool own;
    } cases[] = {
        { "the name derives it", true, { name("Claude"), name("Claude Code") }, "claude-code", false },
        { "typing upper case and spaces cleans at once", true, { identifier("My Card") }, "my-card", true },
        { "pasted accents vanish", true, { identifier("café") }, "caf", true },
        { "a name typed while pull derives nothing", false, { name("Weather"), choosePush() }, "", false },
        { "…until the name changes again", false, { name("Weather"), choosePush(), name("Weather 2") }, "weather-2",
          false },
        { "typing what the name gives keeps it following", true,
          { name("Disk"), identifier("disk"), name("Disk Usage") }, "disk-usage", false },
        { "typing something else stops it", true, { name("Disk"), identifier("hdd"), name("Disk Usage") }, "hdd",
          true },
        { "clearing it with a name counts as an edit", true, { name("Disk"), identifier(""), name("Disks") }, "",
          true },
        { "clearing it without a name does not", true, { identifier(""), name("Disk") }, "disk", false },
        { "accented letters drop out of the name", true, { name("Ünïcödé?") }, "ncd", false },
        { "a name of deleted characters only", true, { name("é!") }, "", false },
        { "an identifier that cleans to the name's form", true,
          { name("Net"), identifier("NET"), name("Network") }, "network", false },
    };
    for (const auto &c : cases) {
        CardEditorState state;
        state.selectedCategory = c.startAsPush ? CardCategory::push : CardCategory::pull;
        for (const Edit &e : c.edits) {
            switch (e.kind) {
            case Edit::name: editName(state, e.text); break;
            case Edit::identifier: sanitizePushIdentifier(state, e.text); break;
            // Choosing push only sets the category, so the pull-first cases show that nothing is
            // derived until the name changes again.
            case Edit::category: state.selectedCategory = CardCategory::push; break;
            }
            // The auto-generating flag must be back to false after every single edit, of whatever
            // kind.
            EXPECT_FALSE(state.isAutoGeneratingIdentifier) << c.what;
        }
        EXPECT_EQ(state.pushIdentifier, c.identifier) << c.what;
        EXPECT_EQ(state.pushIdentifierManuallyEdited, c.own) << c.what;
    }
}

// A stored identifier with other characters (another program made the card) is kept until the
// user edits the field; renaming an existing push card never changes it.
TEST(PushIdentifierTest, AStoredIdentifierStaysUntilEdited)
{
    // cleanPushIdentifier would turn My_Card into mycard, so finding My_Card unchanged after load
    // and rename shows neither step cleans a stored identifier.
    CardConfig stored;
    stored.id = Uuid::random();
    stored.name = "My Card";
    stored.source = CardSource::push("My_Card");

    CardEditorState state = loadCardEditorState(stored);
    editName(state, "Renamed Card");
    CardBuildResult saved = buildCard(state, { stored }, stored.id, true, stored);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.card()->source, CardSource::push("My_Card"));

    // An edit of the identifier field does clean it: My_Card2 is saved as mycard2, with the
    // underscore dropped and capitals lowered.
    sanitizePushIdentifier(state, "My_Card2");
    saved = buildCard(state, { stored }, stored.id, true, stored);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.card()->source, CardSource::push("mycard2"));
}
