/*
 * Tests FileWatchManager in two layers. The static parsers (parseRaw, parseMarkdown, parseItems,
 * parseJSONPath) turn file text into a card result for the card's parsing mode. The watching layer
 * reads a file on start, on reload and on change, then hands each result to a FileWatchResultSink.
 * Successful reads arrive through updateStateWithActions; start failures and a missing JSONPath
 * arrive through updateState. Meanwhile watcherStates keeps each card's status, last error, last
 * update time and reauthorization flag. Deliveries are queued on the event loop, so tests wait
 * with waitUntil, and a FakeClock makes the recorded times exact.
 */
#include "support/EventLoop.h"
#include "fakes/FakeClock.h"
#include "sources/FileBookmark.h"
#include "sources/FileWatchManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace quillpane;
using quillpane::test::waitUntil;

namespace {

// One sink call as recorded. withActions tells which of the two sink methods was called.
struct Recorded
{
    Uuid cardId;
    CardFetchResult result;
    bool withActions = false;
    std::optional<std::vector<CardAction>> actions;
};

class RecordingSink : public FileWatchResultSink
{
public:
    void updateState(const Uuid &cardId, const CardFetchResult &result) override
    {
        calls.push_back({ cardId, result, false, std::nullopt });
    }
    void updateStateWithActions(const Uuid &cardId, const CardFetchResult &result,
                                const std::optional<std::vector<CardAction>> &actions) override
    {
        calls.push_back({ cardId, result, true, actions });
    }
    std::vector<Recorded> calls;
};

// Builds a file-pulled card named Notes. The name becomes the item title, and the mode and path
// are optional so tests can leave them unset.
CardConfig fileCard(std::optional<FileWatchParsingMode> mode, std::optional<std::string> path = std::nullopt)
{
    CardConfig config;
    config.id = Uuid::random();
    config.name = "Notes";
    config.source = CardSource::pull(PullMode::file);
    config.fileWatchParsingMode = mode;
    config.fileWatchPath = std::move(path);
    return config;
}

// Fails the test when the result is not structured but returns a static empty value, so the caller
// can keep checking without dereferencing null.
const CardFetchResult::Structured &structured(const CardFetchResult &result)
{
    static const CardFetchResult::Structured none;
    const auto *s = result.asStructured();
    EXPECT_NE(s, nullptr);
    return s ? *s : none;
}

// The ASSERT returns only from this helper, so the calling test goes on after a missing error.
void expectError(const CardFetchResult &result, const std::string &message, CardErrorType type)
{
    const auto *error = result.asError();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, message);
    EXPECT_EQ(error->errorType, type);
}

TEST(FileWatchParsingTest, RawTrimsAndLimitsLines)
{
    // The whole text is trimmed, which removes the leading blank line, the indent before one, the
    // space after five and the trailing newlines. That leaves five lines.
    const std::string five = "\n  one\ntwo\nthree\nfour\nfive \n\n";
    const std::string whole = "one\ntwo\nthree\nfour\nfive";
    // A positive limit below the line count keeps that many lines and appends a line of three
    // dots. Zero, a negative limit, no limit, or a limit equal to the line count (5) all keep
    // every line.
    const std::vector<std::pair<std::optional<std::int64_t>, std::string>> cases {
        { 3, "one\ntwo\nthree\n..." }, { 1, "one\n..." }, { 0, whole },
        { std::nullopt, whole },       { 5, whole },      { -2, whole },
    };
    for (const auto &[limit, expected] : cases) {
        auto config = fileCard(FileWatchParsingMode::raw);
        config.fileWatchLineLimit = limit;
        const auto parsed = FileWatchManager::parseRaw(five, config);
        ASSERT_NE(parsed.result.asSimple(), nullptr);
        EXPECT_EQ(parsed.result.asSimple()->text, expected) << limit.value_or(-99);
    }
    // Bytes that are not valid UTF-8 give a parseError instead of text.
    expectError(FileWatchManager::parseRaw("bad \xff bytes", fileCard(FileWatchParsingMode::raw)).result,
                "Cannot decode file as text", CardErrorType::parseError);
}

TEST(FileWatchParsingTest, MarkdownChecklist)
{
    auto config = fileCard(FileWatchParsingMode::markdown);
    config.defaultMenuBar = true;
    config.defaultMenuBarBackground = "#112233";
    // Only the first three lines count. A checkbox must start its line with a dash, after optional
    // spaces, with x, X or a space inside the brackets. A trailing carriage return and extra
    // spaces are dropped. The asterisk bullet, empty brackets, another mark and a checkbox later
    // in the line are all ignored.
    const std::string text = "# Todo\n"
                             "- [x] done lower\n"
                             "   -  [X]   done upper  \t\n"
                             "- [ ] open\r\n"
                             "* [x] asterisk\n"
                             "- [] empty brackets\n"
                             "- [y] other mark\n"
                             "text - [x] not at line start\n";
    const auto parsed = FileWatchManager::parseMarkdown(text, config);
    const auto &s = structured(parsed.result);
    ASSERT_EQ(s.items.size(), 1u);
    const CardData &item = s.items[0];
    EXPECT_EQ(s.columns, 1);
    EXPECT_EQ(item.title, "Notes");
    EXPECT_EQ(item.type, CardValueType::checklist);
    EXPECT_EQ(item.icon, "checklist");
    EXPECT_TRUE(item.menuBar);
    EXPECT_EQ(item.menuBarBackground, "#112233");
    // The whole file becomes one checklist item, titled with the card name. It takes its menu-bar
    // flag and background from the card's defaults.
    const std::vector<ChecklistItem> expected { { "done lower", true },
                                                { "done upper", true },
                                                { "open", false } };
    EXPECT_EQ(item.value.get<CardValueType::checklist>(), expected);

    // Text with no checkboxes still gives one item, holding an empty checklist.
    const auto none = FileWatchManager::parseMarkdown("just prose", config);
    EXPECT_TRUE(structured(none.result).items.at(0).value.get<CardValueType::checklist>().empty());
    // Each parse makes a fresh item id, so two deliveries of the same file never share one.
    EXPECT_NE(structured(none.result).items.at(0).id, item.id); // a new item every delivery
    // A lone UTF-8 lead byte cannot be decoded, so it is an error rather than an empty checklist.
    expectError(FileWatchManager::parseMarkdown("\xc3", config).result, "Cannot decode file as text",
                CardErrorType::parseError);
}

TEST(FileWatchParsingTest, ItemsFromCardDataOrPushShapes)
{
    const auto config = fileCard(FileWatchParsingMode::items);
    auto items = [](int n) {
        std::string out = "[";
        for (int i = 0; i < n; ++i)
            out += std::string(i ? "," : "") + R"({"title":"t)" + std::to_string(i) +
                R"(","type":"text","value":"v"})";
        return out + "]";
    };
    // Each case pairs a file with the column count expected from it. For two text items, an
    // explicit 9 comes out as 4, and 0 or no value comes out as 1. Five numbers with no value give
    // 3, two give 2, and one number with an explicit 7 keeps 7. A push-shaped object with a card
    // key is read too.
    const std::vector<std::pair<std::string, std::int64_t>> cases {
        { R"({"items":)" + items(2) + R"(,"columns":9})", 4 },
        { R"({"items":)" + items(2) + R"(,"columns":0})", 1 },
        { R"({"items":)" + items(2) + "}", 1 },
        { R"({"card":"x","items":[{"type":"number","value":1},{"type":"number","value":2},{"type":"number","value":3},)"
          R"({"type":"number","value":4},{"type":"number","value":5}]})",
          3 },
        { R"({"items":[{"type":"number","value":1},{"type":"number","value":2}]})", 2 },
        { R"({"items":[{"type":"number","value":1}],"columns":7})", 7 },
    };
    for (const auto &[text, columns] : cases) {
        const auto parsed = FileWatchManager::parseItems(text, config);
        EXPECT_EQ(structured(parsed.result).columns, columns) << text;
        EXPECT_FALSE(structured(parsed.result).items.empty()) << text;
    }

    // Actions are returned only when the file lists them. Without an actions key the optional
    // stays empty, which lets the sink tell "no actions given" apart from an empty list.
    const auto withActions = FileWatchManager::parseItems(
        R"({"items":[],"actions":[{"id":"a","label":"Go","exec":{"type":"http"}}]})", config);
    ASSERT_TRUE(withActions.actions.has_value());
    EXPECT_EQ(withActions.actions->at(0).label, "Go");
    EXPECT_FALSE(FileWatchManager::parseItems(R"({"items":[]})", config).actions.has_value());

    // A file that fits neither form says where, as a push's answer does.
    const std::pair<std::string, std::string> bad[] = {
        { R"({"items":[{"title":"CPU","value":1}]})", "Invalid items format: items[0].type: required key is missing" },
        { R"({"items":[{"type":"number","value":1},{"type":7}]})",
          "Invalid items format: items[1].type: expected a string, found number" },
        { R"({"items":"nope"})", "Invalid items format: items: expected an array, found string" },
        { "[1,2]", "Invalid items format: expected an object, found array" },
        { "not json", "Invalid items format: parse error at line 1, column 2: syntax error while parsing value - "
                      "invalid literal; last read: 'no'" },
    };
    // Errors name the JSON path of the offending value and keep the parser's position and context,
    // prefixed with "Invalid items format".
    for (const auto &[text, message] : bad)
        expectError(FileWatchManager::parseItems(text, config).result, message, CardErrorType::parseError);
}

TEST(FileWatchParsingTest, JSONPathValueByType)
{
    const auto config = fileCard(FileWatchParsingMode::jsonPath);
    const std::string doc = R"({"n":42.5,"a":[1,2],"s":"hi","o":{"k":1}})";

    // A JSONPath hit makes one item titled with the card name, with no icon and not in the menu
    // bar, in a single column. The item's type follows the found value: number, array of numbers
    // or text.
    const auto number = FileWatchManager::parseJSONPath(doc, "$.n", config);
    const CardData &item = structured(number.result).items.at(0);
    EXPECT_EQ(item.value.get<CardValueType::number>(), 42.5);
    EXPECT_EQ(item.title, "Notes");
    EXPECT_FALSE(item.menuBar);
    EXPECT_FALSE(item.icon.has_value());
    EXPECT_EQ(structured(number.result).columns, 1);
    EXPECT_EQ(structured(FileWatchManager::parseJSONPath(doc, "$.a", config).result)
                  .items.at(0)
                  .value.get<CardValueType::array>(),
              (std::vector<double> { 1, 2 }));
    EXPECT_EQ(structured(FileWatchManager::parseJSONPath(doc, "$.s", config).result)
                  .items.at(0)
                  .value.get<CardValueType::text>(),
              "hi");

    // A path that matches nothing is a jsonPathError, not a parseError.
    const auto missing = FileWatchManager::parseJSONPath(doc, "$.absent", config);
    ASSERT_NE(missing.result.asError(), nullptr);
    EXPECT_EQ(missing.result.asError()->errorType, CardErrorType::jsonPathError);
    EXPECT_FALSE(missing.result.asError()->message.empty());
}

class FileWatchManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("watched.txt").toStdString();
        std::ofstream(path) << "first";
    }

    QTemporaryDir dir;
    std::string path;
    RecordingSink sink;
    FakeClock clock;
    // The manager delivers through the recording sink and stamps times from the fake clock, so
    // lastUpdate can be compared with clock.now() exactly.
    FileWatchManager manager { sink, clock,
                               SingleFileWatcher::Timing { std::chrono::milliseconds(40),
                                                           std::chrono::milliseconds(20) } };
};

TEST_F(FileWatchManagerTest, DeliversAfterStartAndOnReloadAndStopsCleanly)
{
    auto config = fileCard(FileWatchParsingMode::raw, path);
    manager.startWatching(config.id, config);
    // startWatching records the state at once but only queues the first read, so nothing has
    // reached the sink yet.
    EXPECT_TRUE(sink.calls.empty()); // the first delivery is handled after the state is recorded
    EXPECT_EQ(manager.watcherStates().at(config.id),
              (FileWatcherState { true, std::nullopt, std::nullopt, false }));

    ASSERT_TRUE(waitUntil([&] { return sink.calls.size() == 1; }));
    EXPECT_TRUE(sink.calls[0].withActions);
    EXPECT_FALSE(sink.calls[0].actions.has_value());
    EXPECT_EQ(sink.calls[0].result.asSimple()->text, "first");
    // The fake clock never moved, so the update time equals its current time.
    EXPECT_EQ(manager.watcherStates().at(config.id).lastUpdate, clock.now());

    // A reload reads and delivers again even though the file has not changed.
    manager.reloadFile(config.id); // unchanged file, read again
    ASSERT_TRUE(waitUntil([&] { return sink.calls.size() == 2; }));

    std::ofstream(path) << "second";
    ASSERT_TRUE(waitUntil([&] { return sink.calls.size() == 3; }));
    EXPECT_EQ(sink.calls[2].result.asSimple()->text, "second");

    // A delivery still queued when the watch stops is dropped.
    manager.reloadFile(config.id);
    // Stopping right after reloadFile removes the watcher and its state, and the reload already
    // queued must then deliver nothing. The write to the file and the events pumped afterwards
    // check that no further delivery arrives.
    manager.stopWatching(config.id);
    EXPECT_FALSE(manager.hasWatcher(config.id));
    EXPECT_TRUE(manager.watcherStates().empty());
    std::ofstream(path) << "third";
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.calls.size(), 3u);
    // Reloading a card that has no watcher is a no-op.
    manager.reloadFile(config.id); // no watcher: nothing
}

TEST_F(FileWatchManagerTest, StartFailuresReachTheCard)
{
    const std::string garbage = "junk";
    struct Case
    {
        std::string path;
        std::optional<std::vector<std::uint8_t>> bookmark;
        std::string message;
    };
    // An absent file and unreadable bookmark bytes both fail at start, each with its own message.
    const std::vector<Case> cases {
        { dir.filePath("absent").toStdString(), std::nullopt, "File not found" },
        { path, std::vector<std::uint8_t>(garbage.begin(), garbage.end()),
          "Cannot access file - bookmark invalid" },
    };
    for (const auto &c : cases) {
        auto config = fileCard(FileWatchParsingMode::raw, c.path);
        config.fileWatchBookmarkData = c.bookmark;
        manager.startWatching(config.id, config);
        // A failed start leaves no watcher, yet still records a state with the error. The error
        // also goes to the card at once through updateState as a parseError.
        EXPECT_FALSE(manager.hasWatcher(config.id));
        EXPECT_EQ(manager.watcherStates().at(config.id),
                  (FileWatcherState { false, c.message, std::nullopt, false }));
        ASSERT_FALSE(sink.calls.empty());
        EXPECT_FALSE(sink.calls.back().withActions);
        expectError(sink.calls.back().result, c.message, CardErrorType::parseError);
    }
}

TEST_F(FileWatchManagerTest, AccessDeniedDeliveryAsksForReauthorizationAndKeepsIt)
{
    auto config = fileCard(FileWatchParsingMode::raw, path);
    // With a bookmark set, losing the file is reported as access denied, an authenticationError,
    // not as a missing file.
    config.fileWatchBookmarkData = FileBookmark::create(path);
    manager.startWatching(config.id, config);
    ASSERT_TRUE(waitUntil([&] { return sink.calls.size() == 1; }));

    std::remove(path.c_str());
    ASSERT_TRUE(waitUntil([&] { return sink.calls.size() == 2; }));
    expectError(sink.calls[1].result, "Access denied - please re-select the file",
                CardErrorType::authenticationError);
    EXPECT_EQ(manager.watcherStates().at(config.id).lastError, "Access denied - please re-select the file");
    EXPECT_TRUE(manager.watcherStates().at(config.id).needsReauthorization);

    // The clock is moved on so the later lastUpdate can be told apart from the first one.
    clock.advance(std::chrono::seconds(10));
    std::ofstream(path) << "restored";
    ASSERT_TRUE(waitUntil([&] {
        return !sink.calls.empty() && sink.calls.back().result.asSimple() &&
            sink.calls.back().result.asSimple()->text == "restored";
    }));
    const auto &state = manager.watcherStates().at(config.id);
    EXPECT_FALSE(state.lastError.has_value());
    // A good read clears the error, but the reauthorization flag stays set until something else
    // resets it.
    EXPECT_TRUE(state.needsReauthorization);
    EXPECT_EQ(state.lastUpdate, clock.now());
}

TEST_F(FileWatchManagerTest, OnlyFileCardsAreWatchedAndModelessOnesRecordNothing)
{
    // A card not pulled from a file, and a file card without a path, are both ignored without
    // recording any state.
    auto http = fileCard(FileWatchParsingMode::raw, path);
    http.source = CardSource::pull(PullMode::http);
    manager.startWatching(http.id, http);
    auto noPath = fileCard(FileWatchParsingMode::raw);
    manager.startWatching(noPath.id, noPath);
    EXPECT_TRUE(manager.watcherStates().empty());

    // A card with no parsing mode is watched and gets its update time, but nothing is delivered to
    // the sink.
    auto modeless = fileCard(std::nullopt, path);
    manager.startWatching(modeless.id, modeless);
    ASSERT_TRUE(waitUntil([&] { return manager.watcherStates().at(modeless.id).lastUpdate.has_value(); }));
    EXPECT_TRUE(sink.calls.empty());

    // A missing JSONPath is reported without touching the actions.
    auto jsonCard = fileCard(FileWatchParsingMode::jsonPath, path);
    // handleFileChange parses the given text directly. A JSONPath card without a configured path
    // gets an error through updateState, which leaves its actions as they were.
    manager.handleFileChange(jsonCard.id, "{}", jsonCard);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_FALSE(sink.calls[0].withActions);
    expectError(sink.calls[0].result, "JSONPath not configured", CardErrorType::parseError);
}

TEST_F(FileWatchManagerTest, RestartUsesTheNewConfiguration)
{
    auto config = fileCard(FileWatchParsingMode::raw, path);
    manager.startWatching(config.id, config);
    config.fileWatchParsingMode = FileWatchParsingMode::markdown;
    // Starting again for the same id replaces the first watcher, and the read it had queued is
    // dropped.
    manager.startWatching(config.id, config);
    ASSERT_TRUE(waitUntil([&] { return !sink.calls.empty(); }));
    // Events are pumped once more after the first delivery, so a delivery from the old watcher
    // would have arrived before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.calls.size(), 1u); // the first watch's delivery was dropped with it
    EXPECT_EQ(structured(sink.calls[0].result).items.at(0).type, CardValueType::checklist);
}

} // namespace
