/*
 * Checks the script menu parser. isMenuFormatOutput decides whether output uses the menu format.
 * parseMenuOutput sorts lines into header items before the first "---" and dropdown items after
 * it. parseMenuItem, parseScriptParams and splitTitleValue handle single lines. toMenuData and
 * toCardData turn a parse into the app's menu and card models. Fixture files under
 * QUILLPANE_TEST_DATA/scripts supply realistic output, and one test runs a fixture script through
 * ScriptExecutor and parses what it prints. The two titles() helpers flatten items to strings, so
 * whole lists compare in one assertion.
 */
#include "sources/ScriptMenuParser.h"

#include "model/CardData.h"
#include "model/MenuData.h"
#include "model/Uuid.h"
#include "model/records/CardConfig.h"
#include "sources/ScriptExecutor.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace quillpane;

namespace {

// Reads the whole fixture in binary mode, so line ends arrive exactly as stored. The CRLF test
// builds its Windows variant from this text.
std::string fixture(const std::string &name)
{
    std::ifstream in(std::string(QUILLPANE_TEST_DATA) + "/scripts/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> titles(const std::vector<ParsedScriptItem> &items)
{
    std::vector<std::string> out;
    for (const auto &item : items)
        out.push_back(item.title);
    return out;
}

std::vector<std::string> titles(const MenuData &menu)
{
    std::vector<std::string> out;
    for (const auto &item : menu.items)
        out.push_back(item.isSeparator ? "<separator>" : item.title);
    return out;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(ScriptMenuParser, RecognisesMenuStyleOutput)
{
    // Output counts as menu format only when a single line holds a "|" together with either "=" or
    // "---". CRLF line ends do not prevent this.
    const std::pair<const char *, bool> cases[] = {
        { "plain text", false },         { "a | b", false }, // "|" without "=" or "---"
        { "---\nplain", false }, // a lone separator is not enough
        { "x=1\n| y", false }, // the two marks on different lines
        { "a | color=red", true },       { "a | ---", true }, { "first line\nsecond | href=x\n", true },
        { "a\r\nb | size=3\r\n", true },
    };
    for (const auto &[output, expected] : cases)
        EXPECT_EQ(isMenuFormatOutput(output), expected) << '"' << output << '"';
}

TEST(ScriptMenuParser, HeaderAndDropdownWithSubmenusAndAlternates)
{
    // "A: 1" splits into title and value. The "---" line switches to the dropdown. "--C" is a
    // level-one submenu, and D is marked as an alternate.
    const auto parsed =
        parseMenuOutput("A: 1 | color=red\n---\nB | href=https://example.com\n--C\nD | alternate=true\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(titles(parsed->headerItems), (Strings { "A" }));
    EXPECT_EQ(titles(parsed->dropdownItems), (Strings { "B", "C", "D" }));
    // allItems keeps every item, header items first and then dropdown items, in input order.
    EXPECT_EQ(titles(parsed->allItems), (Strings { "A", "B", "C", "D" }));

    const auto &a = parsed->headerItems[0];
    EXPECT_EQ(a.value, "1");
    EXPECT_EQ(a.color, "red");
    EXPECT_FALSE(a.showInDropdownOnly);
    const auto &c = parsed->dropdownItems[1];
    EXPECT_TRUE(c.isSubmenu);
    EXPECT_EQ(c.submenuLevel, 1);
    // Items after the separator are flagged for the dropdown only.
    EXPECT_TRUE(c.showInDropdownOnly);
    EXPECT_TRUE(parsed->dropdownItems[2].isAlternate);

    const MenuData menu = toMenuData(*parsed);
    // The alternate D is left out of MenuData, and one separator row is inserted between the
    // header and dropdown items.
    EXPECT_EQ(titles(menu), (Strings { "A", "<separator>", "B", "C" }));
    EXPECT_EQ(menu.headerItemCount, 1);
    EXPECT_FALSE(menu.compact);
    EXPECT_TRUE(menu.items[0].showInMenuBarOnly);
    // The separator row equals a default MenuItemData with only isSeparator set.
    MenuItemData separator;
    separator.isSeparator = true;
    EXPECT_EQ(menu.items[1], separator);
    EXPECT_FALSE(menu.items[2].showInMenuBarOnly);
    EXPECT_EQ(menu.items[2].href, "https://example.com");
    EXPECT_FALSE(menu.items[3].showInMenuBarOnly);
    EXPECT_EQ(menu.items[3].submenuLevel, 1);
}

TEST(ScriptMenuParser, HeaderCountAndSeparatorPlacement)
{
    // No "---": everything is a header item, no separator row.
    auto parsed = parseMenuOutput("A | color=red\nB | dropdown=true\nC");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->dropdownItems.empty());
    auto menu = toMenuData(*parsed);
    EXPECT_EQ(titles(menu), (Strings { "A", "B", "C" }));
    EXPECT_EQ(menu.headerItemCount, 3);
    EXPECT_TRUE(menu.items[0].showInMenuBarOnly);
    // dropdown=true clears showInMenuBarOnly on a header item.
    EXPECT_FALSE(menu.items[1].showInMenuBarOnly);

    // Only alternates in the header: count 0, no separator.
    parsed = parseMenuOutput("A | alternate=true\n---\nB");
    ASSERT_TRUE(parsed);
    menu = toMenuData(*parsed);
    // The alternate header item is dropped and not counted, and with no header items left no
    // separator row is added.
    EXPECT_EQ(titles(menu), (Strings { "B" }));
    EXPECT_EQ(menu.headerItemCount, 0);

    // Four dashes are neither an item nor a separator; later "---" lines keep the flag set.
    parsed = parseMenuOutput("A | x=1\n----\nB\n---\nC\n---\nD\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(titles(parsed->headerItems), (Strings { "A", "B" }));
    EXPECT_EQ(titles(parsed->dropdownItems), (Strings { "C", "D" }));

    // Nothing but separators and blank lines: no items at all.
    EXPECT_FALSE(parseMenuOutput("---\n   \n\t\n---\n| |"));
    EXPECT_FALSE(parseMenuOutput(""));
}

TEST(ScriptMenuParser, LinesThatYieldNoItem)
{
    // A line yields no item when nothing but dashes, pipes or blanks comes before its parameters.
    for (const char *line : { "--", "----", "|", "|||", "-- | color=red", "  | color=red" })
        EXPECT_FALSE(parseMenuItem(line, false)) << line;

    // A leading "|" holds no parameters: what follows is the entry text.
    const auto item = parseMenuItem("|color=red", false);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, "color=red");
    EXPECT_FALSE(item->color);

    const auto deep = parseMenuItem("------Deep", true);
    ASSERT_TRUE(deep);
    // "------Deep" has six dashes, which gives level 3: two dashes per submenu level.
    EXPECT_EQ(deep->submenuLevel, 3);
    EXPECT_TRUE(deep->isSubmenu);
}

TEST(ScriptMenuParser, ParameterParsing)
{
    using Map = std::map<std::string, std::string>;
    // Parameters are split on whitespace, and double quotes keep blanks inside a value. Only the
    // first "=" separates key from value, and a repeated key keeps its last value. A word without
    // "=" is dropped, and "color = red" leaves color empty.
    const std::pair<const char *, Map> cases[] = {
        { "color=red href=https://x.org", { { "color", "red" }, { "href", "https://x.org" } } },
        { "  COLOR=Red\t", { { "color", "Red" } } }, // keys lower-cased, values as written
        { "font=\"Helvetica Neue\" size=12", { { "font", "Helvetica Neue" }, { "size", "12" } } },
        { "href=https://x.org/?a=1&b=2", { { "href", "https://x.org/?a=1&b=2" } } },
        { "color=red color=blue", { { "color", "blue" } } },
        { "a= b=c", { { "a", "" }, { "b", "c" } } },
        { "color = red", { { "color", "" } } }, // blanks around "=" lose the value
        { "novalue trailing=", {} },
        { "", {} },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseScriptParams(text), expected) << '"' << text << '"';
}

TEST(ScriptMenuParser, TypedParameters)
{
    struct Case
    {
        const char *params;
        std::optional<std::int64_t> size;
        std::optional<std::int64_t> length;
        bool disabled;
        std::optional<std::string> icon;
    };
    // size and length accept one optional sign followed only by digits; unit suffixes, repeated
    // signs, a bare sign and values too large for int64 give nullopt. disabled holds only for
    // "true" in any case, and sfimage wins over sf.
    const Case cases[] = {
        { "size=12 length=30", 12, 30, false, std::nullopt },
        { "size=+10 length=-3", 10, -3, false, std::nullopt },
        { "size=12px length=abc", std::nullopt, std::nullopt, false, std::nullopt },
        { "size=99999999999999999999 length=++1", std::nullopt, std::nullopt, false, std::nullopt },
        { "size=+-5 length=-+5", std::nullopt, std::nullopt, false, std::nullopt },
        { "size=--5 length=-", std::nullopt, std::nullopt, false, std::nullopt },
        { "disabled=TRUE sf=gear", std::nullopt, std::nullopt, true, "gear" },
        { "disabled=yes sf=gear sfimage=bolt", std::nullopt, std::nullopt, false, "bolt" },
    };
    for (const auto &c : cases) {
        const auto item = parseMenuItem(std::string("Entry | ") + c.params, false);
        ASSERT_TRUE(item) << c.params;
        EXPECT_EQ(item->size, c.size) << c.params;
        EXPECT_EQ(item->length, c.length) << c.params;
        EXPECT_EQ(item->isDisabled, c.disabled) << c.params;
        EXPECT_EQ(item->icon, c.icon) << c.params;
    }
}

TEST(ScriptMenuParser, TitleValueSplit)
{
    using Split = std::pair<std::string, std::optional<std::string>>;
    // The split happens at the first ": " and otherwise at " - ". An empty value after the split
    // becomes nullopt, while the title may be empty.
    const std::pair<const char *, Split> cases[] = {
        { "CPU: 42%", { "CPU", "42%" } },
        { "Load - 1.2", { "Load", "1.2" } },
        { "Time 10:30", { "Time 10:30", std::nullopt } }, // colon without a blank after it
        { "well-known", { "well-known", std::nullopt } },
        { "a - b: c", { "a - b", "c" } }, // ": " wins over " - "
        { "a: b: c", { "a", "b: c" } },
        { "Key: ", { "Key", std::nullopt } },
        { ": only", { "", "only" } },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(splitTitleValue(text), expected) << '"' << text << '"';
}

TEST(ScriptMenuParser, WeatherPluginFixture)
{
    const auto output = fixture("weather.txt");
    ASSERT_TRUE(isMenuFormatOutput(output));
    const auto parsed = parseMenuOutput(output);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(titles(parsed->headerItems), (Strings { "☀️ 21°C", "Feels like" }));
    EXPECT_EQ(titles(parsed->dropdownItems),
              (Strings { "Berlin, DE", "Forecast", "Today", "Tomorrow", "Night", "Open full forecast",
                         "Open full forecast in browser", "Updated 5 minutes ago" }));

    const auto &header = parsed->headerItems[0];
    EXPECT_EQ(header.color, "#FFA500");
    EXPECT_EQ(header.href, "https://weather.example.com/berlin");
    EXPECT_EQ(header.icon, "sun.max");
    // A header line marked dropdown=true also counts as dropdown-only here, yet it stays among
    // headerItems.
    EXPECT_TRUE(parsed->headerItems[1].showInDropdownOnly);
    EXPECT_EQ(parsed->dropdownItems[0].font, "Menlo");
    EXPECT_EQ(parsed->dropdownItems[0].size, 12);
    EXPECT_EQ(parsed->dropdownItems[3].value, "19°C");
    EXPECT_EQ(parsed->dropdownItems[3].icon, "cloud");
    EXPECT_EQ(parsed->dropdownItems[4].submenuLevel, 2);
    EXPECT_EQ(parsed->dropdownItems[4].length, 20);
    EXPECT_EQ(parsed->dropdownItems[5].href, "https://weather.example.com/berlin?days=7");
    EXPECT_TRUE(parsed->dropdownItems[7].isDisabled);

    const auto menu = toMenuData(*parsed);
    EXPECT_EQ(menu.headerItemCount, 2);
    EXPECT_EQ(menu.items.size(), 10u); // 9 non-alternate items and one separator
    EXPECT_TRUE(menu.items[2].isSeparator);
    // The separator sits after the two header items, so it is at index 2.
    EXPECT_TRUE(menu.items[0].showInMenuBarOnly);
    EXPECT_FALSE(menu.items[1].showInMenuBarOnly); // dropdown=true
}

TEST(ScriptMenuParser, GitStatusFixtureWithWindowsLineEnds)
{
    auto output = fixture("git-status.txt");
    std::string crlf;
    for (const char c : output)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto parsed = parseMenuOutput(output);
    ASSERT_TRUE(parsed);
    // CRLF line ends must parse to exactly the same result as plain LF.
    EXPECT_EQ(parseMenuOutput(crlf), parsed);

    EXPECT_EQ(titles(parsed->headerItems), (Strings { "main ↑2 ↓0" }));
    EXPECT_EQ(titles(parsed->dropdownItems),
              (Strings { "Repository", "Changes", "Modified", "Untracked", "Staged", "Refresh" }));
    // dropdown=false does not undo the separator.
    EXPECT_TRUE(parsed->dropdownItems[0].showInDropdownOnly);
    EXPECT_EQ(parsed->dropdownItems[0].value, "quillpane");
    EXPECT_TRUE(parsed->dropdownItems[4].isDisabled);
    EXPECT_EQ(toMenuData(*parsed).headerItemCount, 1);
}

TEST(ScriptMenuParser, ScriptRunEndToEnd)
{
    std::optional<ScriptResult> result;
    QEventLoop loop;
    // Runs a real fixture script through the executor. Its name also carries a 5 m refresh
    // interval, checked below.
    ScriptExecutor().execute(std::string(QUILLPANE_TEST_DATA) + "/scripts/cpu.5m.sh", 10, &loop,
                             [&](ScriptResult r) {
                                 result = std::move(r);
                                 loop.quit();
                             });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(ScriptExecutor::intervalFromFileName("cpu.5m.sh"), 300);

    ASSERT_TRUE(isMenuFormatOutput(result->output));
    const auto parsed = parseMenuOutput(result->output);
    ASSERT_TRUE(parsed);
    const auto menu = toMenuData(*parsed);
    // The value "42%" is split off the "CPU" title, and the separator follows the single header
    // item.
    EXPECT_EQ(titles(menu), (Strings { "CPU", "<separator>", "Load", "Top process", "Activity Monitor" }));
    EXPECT_EQ(menu.items[0].value, "42%");
    EXPECT_EQ(menu.items[2].value, "1.20 0.80 0.50");
    EXPECT_EQ(menu.items[3].font, "Menlo");
}

TEST(ScriptMenuParser, OneMenuItemForTheCard)
{
    const auto parsed = parseMenuOutput("A: 1 | color=red\n---\nB | href=https://example.com\n");
    ASSERT_TRUE(parsed);
    CardConfig card;
    card.name = "Weather";
    card.defaultMenuBar = true;
    card.defaultMenuBarBackground = "#222";

    // The title comes from the card's name, and the menu-bar flag and background come from the
    // card's defaults. The menu value equals toMenuData of the same parse.
    const CardData item = toCardData(*parsed, card, "/home/me/scripts/weather.sh");
    EXPECT_EQ(item.title, "Weather");
    ASSERT_TRUE(Uuid::parse(item.id));
    // The id must parse as a UUID and match its canonical form, which the test expects in upper
    // case.
    EXPECT_EQ(item.id, Uuid::parse(item.id)->toString()); // upper case
    // A second call with a different path yields a different id.
    EXPECT_NE(toCardData(*parsed, card, "").id, item.id);
    EXPECT_EQ(item.type, CardValueType::menu);
    const MenuData &menu = item.value.get<CardValueType::menu>();
    EXPECT_EQ(menu, toMenuData(*parsed));
    EXPECT_TRUE(item.menuBar);
    EXPECT_EQ(item.menuBarBackground, "#222");
    // Only the menu value and the menu-bar settings are filled in. The other optional fields stay
    // empty.
    EXPECT_FALSE(item.menuBarText || item.subtitle || item.format || item.rules || item.actions);

    card.name.clear();
    card.defaultMenuBar = false;
    card.defaultMenuBarBackground.reset();
    const CardData unnamed = toCardData(*parsed, card, "/home/me/scripts/weather.sh");
    // Without a card name, the title falls back to the script's file name without its directory.
    EXPECT_EQ(unnamed.title, "weather.sh");
    EXPECT_FALSE(unnamed.menuBar);
    EXPECT_FALSE(unnamed.menuBarBackground);
    // A bare file name with no directory is used as the title unchanged.
    EXPECT_EQ(toCardData(*parsed, card, "run.py").title, "run.py");
}
