/*
 * Tests the text and symbol helpers of the card list and the messages shown after import and
 * export. Each test is table driven: cards built by small helpers go through a cardList function,
 * and the returned text, badge, tile or control is compared to the expected value. Every produced
 * message is also passed to resultAlertTitle, which picks the alert title from the message text.
 */
#include "ui/config/CardListModel.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

CardConfig card(CardSource source, std::string url = "https://example.com")
{
    CardConfig c;
    c.name = "Card";
    c.url = std::move(url);
    c.source = std::move(source);
    return c;
}

CardConfig fileCard(std::optional<std::string> path, std::optional<FileWatchParsingMode> mode)
{
    // "file-url" is the text shown when a file card cannot show its file name.
    CardConfig c = card(CardSource::pull(PullMode::file), "file-url");
    c.fileWatchPath = std::move(path);
    c.fileWatchParsingMode = mode;
    return c;
}

CardConfig scriptCard(std::optional<std::string> path, std::optional<double> interval)
{
    // An empty URL so that script cards are shown by their path.
    CardConfig c = card(CardSource::pull(PullMode::script), "");
    c.scriptPath = std::move(path);
    c.scriptRefreshInterval = interval;
    return c;
}

} // namespace

TEST(CardListLogicTest, DetailText)
{
    const std::string forty(40, 'a');
    // Forty characters fit unchanged; at 41 the text is cut to 37 and "..." is added, forty in
    // all.
    const std::string fortyOne(41, 'b');
    // 41 graphemes, the first 37 of them emoji: the cut keeps whole emoji.
    std::string emoji;
    for (int i = 0; i < 41; ++i)
        emoji += "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up, medium skin tone
    std::string emojiCut;
    for (int i = 0; i < 37; ++i)
        emojiCut += "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    // A push card shows its identifier, and a pull card with an empty URL shows a message for its
    // mode. Script and file cards show the last path component, but a file card without both a
    // path and a mode falls back to its URL.
    const struct
    {
        CardConfig config;
        std::string expected;
    } cases[] = {
        { card(CardSource::push("build")), "Identifier: build" },
        { card(CardSource::pull(PullMode::http), ""), "No URL configured" },
        { card(CardSource::pull(PullMode::script), ""), "No script selected" },
        { scriptCard("/home/u/bin/disk.5m.sh", 300), "disk.5m.sh" },
        { card(CardSource::pull(PullMode::http), forty), forty },
        { card(CardSource::pull(PullMode::http), fortyOne), std::string(37, 'b') + "..." },
        { card(CardSource::pull(PullMode::http), emoji), emojiCut + "..." },
        { fileCard("/home/u/logs/status.json", FileWatchParsingMode::raw), "status.json" },
        { fileCard("/home/u/logs/status.json", std::nullopt), "file-url" },
        { fileCard(std::nullopt, FileWatchParsingMode::raw), "file-url" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(cardList::detailText(c.config), c.expected) << c.config.url;
}

TEST(CardListLogicTest, BadgesTileAndCloudControl)
{
    // Every card refreshes every 100 s by its own field; the badges say what each card is and
    // what really refreshes it.
    const std::string refresh = "arrow.trianglehead.2.clockwise.rotate.90";
    // Badge colours differ by mode, while every pull tile is a blue down arrow. The refresh badge
    // shows "On change" for files, the API card's 100 s as 1m, a script's own 300 s as 5m, and
    // Manual when the script has no interval.
    const struct
    {
        CardConfig config;
        cardList::Badge badge;
        std::string tileSymbol;
        SystemColor tileColor;
        cardList::KindBadge kind;
    } cases[] = {
        { card(CardSource::push("p")), { "Push", SystemColor::orange }, "arrow.up.circle", SystemColor::orange,
          { "arrow.up.circle", "Push", true } },
        { card(CardSource::pull(PullMode::file)), { "File", SystemColor::green }, "arrow.down.circle",
          SystemColor::blue, { "eye", "On change", false } },
        { card(CardSource::pull(PullMode::http)), { "API", SystemColor::blue }, "arrow.down.circle", SystemColor::blue,
          { refresh, "1m", false } },
        { scriptCard("/bin/s.sh", 300), { "Script", SystemColor::purple }, "arrow.down.circle", SystemColor::blue,
          { refresh, "5m", false } },
        { scriptCard("/bin/s.sh", std::nullopt), { "Script", SystemColor::purple }, "arrow.down.circle",
          SystemColor::blue, { refresh, "Manual", false } },
    };
    for (const auto &c : cases) {
        CardConfig config = c.config;
        config.refreshInterval = 100;
        EXPECT_EQ(cardList::sourceBadge(config), c.badge);
        EXPECT_EQ(cardList::sourceTile(config).symbol, c.tileSymbol);
        EXPECT_EQ(cardList::sourceTile(config).color, c.tileColor);
        EXPECT_EQ(cardList::kindBadge(config), c.kind) << c.badge.text;
        // The cloud control appears only for push cards and only when the flag passed in is true.
        EXPECT_EQ(cardList::showsCloudControl(config, true), c.kind.push);
        EXPECT_FALSE(cardList::showsCloudControl(config, false));
    }
    CardConfig linked = card(CardSource::push("p"));
    // Without a remote card id the control reads "Local only"; setting one switches it to the
    // filled cloud symbol.
    EXPECT_EQ(cardList::cloudControl(linked).toolTip, "Local only");
    linked.remoteCardId = "p";
    EXPECT_EQ(cardList::cloudControl(linked).symbol, "cloud.fill");
    EXPECT_EQ(cardList::cloudControl(linked).toolTip, "Synced to Cloud");
}

TEST(ExportImportTest, MessagesAndAlertTitle)
{
    // "card" is singular only for one. The skipped line appears only when something was skipped,
    // and the credentials note follows a blank line.
    const struct
    {
        int imported, skipped;
        bool credentials;
        std::string expected;
    } imports[] = {
        { 0, 0, false, "Imported 0 cards" },
        { 1, 0, false, "Imported 1 card" },
        { 3, 1, false, "Imported 3 cards\nSkipped 1 duplicate" },
        { 1, 2, false, "Imported 1 card\nSkipped 2 duplicates" },
        { 0, 2, true, "Imported 0 cards\nSkipped 2 duplicates\n\nCredentials were included in the import." },
        { 2, 0, true, "Imported 2 cards\n\nCredentials were included in the import." },
    };
    for (const auto &c : imports) {
        const std::string message = cardList::importResultMessage(c.imported, c.skipped, c.credentials);
        EXPECT_EQ(message, c.expected);
        // Import results are titled Complete whatever they contain.
        EXPECT_EQ(cardList::resultAlertTitle(message), "Complete");
    }
    // A success names the file and counts in words.
    const struct
    {
        std::size_t count;
        std::string path;
        std::string expected;
    } exports[] = {
        { 5, "/home/u/Quillpane-Cards-2026-01-02.json", "Exported 5 cards to /home/u/Quillpane-Cards-2026-01-02.json" },
        { 1, "/tmp/a.json", "Exported 1 card to /tmp/a.json" },
        { 0, "/tmp/a.json", "Exported 0 cards to /tmp/a.json" },
        { 2, "", "Exported 2 cards" },
        // A file whose name says "failed" is still a success.
        { 3, "/tmp/failed/x.json", "Exported 3 cards to /tmp/failed/x.json" },
    };
    for (const auto &c : exports) {
        // The success text passed in is not used; the message counts the cards itself and omits
        // "to" when the path is empty.
        const std::string message = cardList::exportResultMessage(true, "Export successful", c.count, c.path);
        EXPECT_EQ(message, c.expected);
        EXPECT_EQ(cardList::resultAlertTitle(message), "Complete") << message;
    }
    EXPECT_EQ(cardList::exportResultMessage(false, "Disk full", 4, "/tmp/a.json"), "Export failed: Disk full");

    // Failed export and import messages and kNoExportData are titled Error. "Something Failed" and
    // an absent message are titled Complete.
    const struct
    {
        std::optional<std::string> message;
        std::string title;
    } titles[] = {
        { "Export failed: Disk full", "Error" },
        { "Import failed: bad file", "Error" },
        { cardList::kNoExportData, "Error" },
        { "Something Failed", "Complete" }, // the test is case-sensitive
        { std::nullopt, "Complete" },
    };
    for (const auto &c : titles)
        EXPECT_EQ(cardList::resultAlertTitle(c.message), c.title) << c.message.value_or("(none)");
}
