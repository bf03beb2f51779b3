/*
 * Checks two card-editor rules in table form: which sheet sections the editor shows for a given
 * CardEditorState, edit mode and sign-in state, and when saving is allowed. Each row builds its
 * state through small helpers that set only the fields the row depends on. The section list is
 * flattened into one string of names, so a whole expected order is compared in a single assertion,
 * with the row's label as the failure message.
 */
#include "ui/config/SheetSections.h"

#include "ui/config/CardEditorState.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillpane;

namespace {

// The sections as one line of names, for readable tables.
std::string names(const std::vector<SheetSection> &sections)
{
    // Joins each section's object name, minus its last seven characters, with single spaces, so a
    // table row compares as one string; an empty list gives an empty string.
    std::string out;
    for (const SheetSection s : sections)
        out += std::string(out.empty() ? "" : " ") + std::string(objectName(s)).substr(0, objectName(s).size() - 7);
    return out;
}

CardEditorState state(CardCategory category, PullSourceType source)
{
    // Only the category and pull source differ from a default-constructed state; every other field
    // keeps its default, so a row shows which extra field it relies on.
    CardEditorState s;
    s.selectedCategory = category;
    s.pullSource = source;
    return s;
}

} // namespace

TEST(SheetSectionsTest, VisibleSections)
{
    const auto pull = [](PullSourceType source) { return state(CardCategory::pull, source); };
    CardEditorState pushNamed = state(CardCategory::push, PullSourceType::remoteAPI);
    // A single space still counts as a set identifier: the edit-push rows below show the
    // pushEndpoints section for this state.
    pushNamed.pushIdentifier = " ";
    CardEditorState filePicked = pull(PullSourceType::fileWatch);
    filePicked.fileWatchPath = "/tmp/a.json";
    // A file path typed for a file card does not show the parsing mode on another kind.
    CardEditorState scriptWithPath = pull(PullSourceType::script);
    scriptWithPath.fileWatchPath = "/tmp/a.json";

    const struct
    {
        const char *what;
        CardEditorState state;
        bool editing;
        bool loggedIn;
        const char *expected;
    } cases[] = {
        { "add remote API", pull(PullSourceType::remoteAPI), false, false,
          "cardType cardDetails menuBarAppearance authentication actionAuthentication customHeaders "
          "responseExtraction displayRules" },
        { "edit remote API", pull(PullSourceType::remoteAPI), true, true,
          "cardDetails menuBarAppearance authentication actionAuthentication customHeaders responseExtraction "
          "displayRules" },
        { "add file, none picked", pull(PullSourceType::fileWatch), false, true,
          "cardType cardDetails menuBarAppearance actionAuthentication displayRules" },
        { "edit file, picked", filePicked, true, false,
          "cardDetails menuBarAppearance parsingMode actionAuthentication displayRules" },
        { "add script", scriptWithPath, false, false,
          "cardType cardDetails menuBarAppearance actionAuthentication displayRules" },
        { "add push, empty identifier, signed out", state(CardCategory::push, PullSourceType::remoteAPI), false,
          false, "cardType cardDetails menuBarAppearance actionAuthentication displayRules" },
        { "add push, empty identifier, signed in", state(CardCategory::push, PullSourceType::remoteAPI), false,
          true, "cardType cardDetails cloudSync menuBarAppearance actionAuthentication displayRules" },
        { "edit push, signed in", pushNamed, true, true,
          "cardDetails pushEndpoints cloudSync menuBarAppearance actionAuthentication displayRules" },
        { "edit push, signed out", pushNamed, true, false,
          "cardDetails pushEndpoints menuBarAppearance actionAuthentication displayRules" },
    };
    // In these rows, cardType appears only when adding, and cloudSync only for push cards while
    // signed in. pushEndpoints appears only for the edited push card with an identifier.
    // authentication, customHeaders and responseExtraction appear only for remote API. parsingMode
    // appears only for a file-watch card with a chosen path.
    for (const auto &c : cases)
        EXPECT_EQ(names(visibleSections(c.state, c.editing, c.loggedIn)), c.expected) << c.what;
}

TEST(SheetSectionsTest, SaveEnabled)
{
    // Fills every required field with a non-empty value and then applies change last, so each row
    // clears one field and shows whether that field alone blocks saving.
    const auto filled = [](CardCategory category, PullSourceType source, auto change) {
        CardEditorState s = state(category, source);
        s.name = "  ";
        s.url = "u";
        s.pushIdentifier = "p";
        s.fileWatchPath = "f";
        s.scriptPath = "s";
        change(s);
        return s;
    };
    const auto pull = CardCategory::pull;
    const auto push = CardCategory::push;
    const struct
    {
        const char *what;
        CardEditorState state;
        bool enabled;
    } cases[] = {
        { "name of spaces", filled(pull, PullSourceType::remoteAPI, [](auto &) {}), true },
        { "no name", filled(push, PullSourceType::remoteAPI, [](auto &s) { s.name.clear(); }), false },
        { "remote API without URL", filled(pull, PullSourceType::remoteAPI, [](auto &s) { s.url.clear(); }), false },
        { "push without URL", filled(push, PullSourceType::remoteAPI, [](auto &s) { s.url.clear(); }), true },
        { "push, empty identifier", filled(push, PullSourceType::script, [](auto &s) { s.pushIdentifier.clear(); }),
          false },
        { "pull, empty identifier", filled(pull, PullSourceType::script, [](auto &s) { s.pushIdentifier.clear(); }),
          true },
        { "file, none chosen", filled(pull, PullSourceType::fileWatch, [](auto &s) { s.fileWatchPath.clear(); }),
          false },
        { "file chosen, no script", filled(pull, PullSourceType::fileWatch, [](auto &s) { s.scriptPath.clear(); }),
          true },
        { "script, none chosen", filled(pull, PullSourceType::script, [](auto &s) { s.scriptPath.clear(); }), false },
    };
    // In the table, a name made only of spaces still passes, and a URL is needed only for a pull
    // card reading a remote API. A push identifier is needed only for push cards, and the file or
    // script path only for its own source type.
    for (const auto &c : cases)
        EXPECT_EQ(isSaveEnabled(c.state), c.enabled) << c.what;
}
