/*
 * Tests the notch surface: chips built from pinned cards and agent metrics, the per-card panel
 * model, screen geometry with hover hit-testing, and the panel manager's lifecycle. The manager
 * runs against a fake host that counts panel and watch set-ups, plus a fake clock and scheduler,
 * so hide delays, reopen guards and screen-change handling run without real time. Agent metrics
 * are looked up under the key "claude", and every activity age is measured from one fixed instant.
 */
#include "ui/surfaces/NotchChips.h"
#include "ui/surfaces/NotchGeometry.h"
#include "ui/surfaces/NotchPanelHost.h"
#include "ui/surfaces/NotchPanelManager.h"
#include "ui/surfaces/NotchPanelModel.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeScheduler.h"
#include "ui/surfaces/SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::surfacetest;
using namespace std::chrono_literals;

namespace {

// Fixed instant that every agent time is measured from, so activity ages are exact.
const AgentTime kNow { std::chrono::seconds(1704067200) };

// Only cards with showInNotch set produce chips or panel content.
CardState pinned(CardState s)
{
    s.config.showInNotch = true;
    return s;
}

CardData barItem(const std::string &id, const std::string &text)
{
    CardData d = textItem(id, text);
    d.menuBar = true;
    return d;
}

CardState agentCard()
{
    // Push source "ai-claude"; the tests supply its metrics under "claude".
    return pinned(card("Claude", {}, CardSource::push("ai-claude")));
}

AgentMetrics agent(double secondsAgo, double cost)
{
    AgentMetrics m;
    // Last activity lies secondsAgo before kNow, so 10 reads as active and 300 as idle.
    m.lastActivityTime = kNow - std::chrono::duration<double>(secondsAgo);
    m.todayUsage.totalCost = cost;
    return m;
}

std::vector<std::string> values(const std::vector<NotchChip> &chips)
{
    std::vector<std::string> out;
    for (const NotchChip &c : chips)
        out.push_back(c.value);
    return out;
}

using Texts = std::vector<std::string>;

} // namespace

TEST(NotchChips, ChipsFromPinnedCards)
{
    std::vector<CardData> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(barItem("i" + std::to_string(i), "v" + std::to_string(i)));
    const CardState sixItems = pinned(structuredCard("six", six));
    CardState simple = pinned(card("s", CardFetchResult::simple("first\nsecond")));
    simple.config.defaultMenuBar = true;
    const std::map<std::string, AgentMetrics> metrics { { "claude", agent(10, 1.5) } };

    // Six flagged items and the simple card yield only the first four item values; the simple
    // card's chip is never reached.
    const auto four = notchChips({ sixItems, simple }, {}, kNow);
    EXPECT_EQ(values(four), (Texts { "v0", "v1", "v2", "v3" }));
    // The left side gets half the chips rounded up: 4 gives 2, 2 gives 1, 5 gives 3.
    EXPECT_EQ(leftChipCount(four.size()), 2u);

    const auto agentOnly = notchChips({ agentCard() }, metrics, kNow);
    ASSERT_EQ(agentOnly.size(), 2u);
    // Activity 10 s ago reads as active: a green filled circle with no colours set.
    EXPECT_EQ(agentOnly[0], (NotchChip { "Active", "circle.fill", SystemColor::green, {}, {} }));
    // Cost is shown in dollars with two decimals.
    EXPECT_EQ(agentOnly[1].value, "$1.50");
    EXPECT_EQ(leftChipCount(2), 1u);

    // Three chips, then an active agent with a cost: five, three on the left.
    std::vector<CardData> three(six.begin(), six.begin() + 3);
    const auto five = notchChips({ pinned(structuredCard("three", three)), agentCard() }, metrics, kNow);
    EXPECT_EQ(values(five), (Texts { "v0", "v1", "v2", "Active", "$1.50" }));
    EXPECT_EQ(leftChipCount(five.size()), 3u);

    // No metrics: an ordinary card, awaiting data, adds nothing; an idle agent without cost one chip.
    EXPECT_TRUE(notchChips({ agentCard() }, {}, kNow).empty());
    // Activity 300 s ago reads as idle, and a zero cost adds no chip.
    EXPECT_EQ(values(notchChips({ agentCard() }, { { "claude", agent(300, 0) } }, kNow)), (Texts { "Idle" }));

    // Only the first line of a multi-line simple value becomes the chip.
    EXPECT_EQ(values(notchChips({ simple }, {}, kNow)), (Texts { "first" }));
    simple.config.defaultMenuBar = false;
    EXPECT_TRUE(notchChips({ simple }, {}, kNow).empty());
    CardState unpinned = sixItems;
    unpinned.config.showInNotch = false;
    EXPECT_TRUE(notchChips({ unpinned }, {}, kNow).empty());
}

TEST(NotchChips, TextCutOverridesAndColours)
{
    CardData longText = barItem("l", "x");
    longText.menuBarText = "abcdefghijklmnopqrstuvwxy"; // 25
    CardData hidden = barItem("h", "hidden");
    CardData forced = textItem("f", "forced");
    CardState s = pinned(structuredCard("s", { longText, hidden, forced }));
    s.config.menuBarItemOverrides = { { "h", false }, { "f", true } };
    s.config.menuBarSuppressed = true;
    // While suppressed only the item forced on by an override shows; h stays off through its own
    // override.
    EXPECT_EQ(values(notchChips({ s }, {}, kNow)), (Texts { "forced" }));
    s.config.menuBarSuppressed = false;
    // menuBarText replaces the item's value and is cut to its first 20 characters.
    EXPECT_EQ(values(notchChips({ s }, {}, kNow)), (Texts { "abcdefghijklmnopqrst", "forced" }));
    // Suppression counts only for cards without extractions.
    s.config.menuBarSuppressed = true;
    s.config.jsonPathExtractions.resize(1);
    // A single default extraction is enough for suppression to be ignored, so the long and forced
    // chips return.
    EXPECT_EQ(notchChips({ s }, {}, kNow).size(), 2u);

    // Builds a chip with only its background and text colour names set.
    const auto colour = [](std::optional<std::string> background, std::optional<std::string> text) {
        return chipColor(NotchChip { "v", {}, {}, std::move(background), std::move(text) });
    };
    EXPECT_EQ(colour("red", "blue"), systemColor(SystemColor::red).dark);
    EXPECT_EQ(colour({}, "blue"), systemColor(SystemColor::blue).dark);
    // Whenever a text colour is given it decides the colour, whatever the background says, even an
    // unknown name.
    EXPECT_EQ(colour("nonsense", "blue"), systemColor(SystemColor::blue).dark);
    // With neither colour set the chip uses white at 85% opacity.
    EXPECT_EQ(colour({}, {}), withAlpha(Qt::white, 0.85));
}

TEST(NotchPanelModel, CardDetails)
{
    std::vector<CardData> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(numberItem("n" + std::to_string(i), i));
    seven[1] = item("m", CardValueType::map);
    seven[2] = textItem("long", std::string(40, 'x'));
    // Seven items show four rows and leave three in overflow.
    const NotchCardModel items = notchCardModel(structuredCard("s", seven), {}, kNow);
    // A card with data shows no header.
    EXPECT_FALSE(items.header);
    ASSERT_EQ(items.items.size(), 4u);
    EXPECT_EQ(items.overflow, 3u);
    EXPECT_EQ(overflowText(items.overflow), "+3 more");
    // Number items render as plain rows; the map item gets its own view kind.
    EXPECT_EQ(items.items[0].view, std::nullopt);
    EXPECT_EQ(items.items[1].view, itemViewKind(CardValueType::map));
    EXPECT_EQ(items.items[2].view, std::nullopt); // any length of text is a plain row
    seven.resize(5);
    // Five items leave one in overflow, while four fit exactly.
    EXPECT_EQ(notchCardModel(structuredCard("s", seven), {}, kNow).overflow, 1u);
    seven.resize(4);
    EXPECT_EQ(notchCardModel(structuredCard("s", seven), {}, kNow).overflow, 0u);

    // A card with no fetch result shows a header with the waiting text and no update time.
    const NotchCardModel waiting = notchCardModel(card("w"), {}, kNow);
    EXPECT_TRUE(waiting.header);
    EXPECT_EQ(waiting.text, "Waiting for data...");
    EXPECT_EQ(waiting.sourceSymbol, "arrow.down.circle");
    EXPECT_EQ(waiting.updated, std::nullopt);
    EXPECT_EQ(
        notchCardModel(card("e", CardFetchResult::error("boom", CardErrorType::unknown)), {}, kNow).text,
        "boom");
    EXPECT_EQ(notchSourceSymbol(CardSource::pull(PullMode::script)), "terminal");

    // An agent card without metrics is an ordinary card.
    EXPECT_EQ(notchCardModel(agentCard(), {}, kNow).agent, std::nullopt);
}

TEST(NotchPanelModel, AgentSection)
{
    // At 299 s the agent is still active, unlike at 300; 1200 input plus 300 cache-read tokens
    // display as 1.5K.
    AgentMetrics m = agent(299, 0);
    m.todayUsage.inputTokens = 1200;
    m.todayUsage.cacheReadTokens = 300;
    const auto section = [&](const AgentMetrics &metrics) {
        return *notchCardModel(agentCard(), { { "claude", metrics } }, kNow).agent;
    };
    EXPECT_TRUE(section(m).active);
    EXPECT_EQ(section(m).tokens, "1.5K");
    EXPECT_EQ(section(m).cost, "$0.00");
    EXPECT_EQ(section(m).activity, NotchAgentSection::Activity::lastActivity);
    EXPECT_FALSE(section(m).sparkline); // a week of zero cost
    EXPECT_FALSE(section(agent(300, 0)).active);

    // A session started 5 minutes ago switches the activity to session and fills messages and age,
    // and one non-zero day in the week turns the sparkline on.
    m.currentSessionStartTime = kNow - std::chrono::minutes(5);
    m.currentSessionMessageCount = 12;
    m.last7DaysUsage[3].totalCost = 0.01;
    EXPECT_EQ(section(m).activity, NotchAgentSection::Activity::session);
    EXPECT_EQ(section(m).messages, "12 msgs");
    m.currentSessionMessageCount = 1;
    // A single message uses the singular form.
    EXPECT_EQ(section(m).messages, "1 msg");
    m.currentSessionMessageCount = 12;
    EXPECT_EQ(section(m).sessionAge, "5m ago");
    EXPECT_TRUE(section(m).sparkline);
    // costs holds one entry per day of the week.
    EXPECT_EQ(section(m).costs.size(), 7u);
}

TEST(NotchGeometry, StripPanelAndHoverAreas)
{
    // Full frame, then visible area; y grows upward, so the top edge sits at 900.
    const NotchScreen screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 876 } };
    const NotchGeometry g = notchGeometry(screen);
    EXPECT_EQ(g.notchWidth, 180);
    // The 180-wide notch is centred on 720 (630 + 90) and reaches the top edge at 900; on both
    // screens here it is 10 taller than the gap between the frame and visible tops (24 gives 34,
    // 30 gives 40).
    EXPECT_EQ(g.notchRect, (PanelRect { 630, 866, 180, 34 }));
    const PanelRect strip = stripFrame(screen, g.notchWidth);
    // The strip is 56 wider than the notch, centred (720 − 118 = 602), and 32 tall against the
    // top.
    EXPECT_EQ(strip, (PanelRect { 602, 868, 236, 32 }));
    // Without a fitted height the panel is 380 by 200, centred and hanging from the top (900 − 200
    // = 700); the next check caps a fit of 900 at 500.
    EXPECT_EQ(contentFrame(screen, g.notchWidth, std::nullopt), (PanelRect { 530, 700, 380, 200 }));
    EXPECT_EQ(contentFrame(screen, g.notchWidth, 900).height, 500);
    // Both widths add 56 to the content: 340 gives 396.
    EXPECT_EQ(contentWidth(340), 396);
    EXPECT_EQ(stripWidth(340), 396);
    // A screen off the origin keeps the notch at its own top centre.
    EXPECT_EQ(notchGeometry({ { 1440, 100, 1920, 1080 }, { 1440, 100, 1920, 1050 } }).notchRect,
              (PanelRect { 2310, 1140, 180, 40 }));

    // A fit of 300 gives a panel spanning x 530 to 910 and y 600 to 900, used by the shown cases.
    const PanelRect content = contentFrame(screen, g.notchWidth, 300);
    const struct
    {
        double x, y;
        bool shown, hovering;
    } cases[] = {
        { 720, 880, false, true }, // the notch
        { 610, 865, false, true }, // the strip, grown 5 down
        { 601, 880, false, false }, // one point left of the strip
        { 520, 700, true, true }, // 10 outside the panel
        { 514, 700, true, false }, // 16 outside
        { 610, 865, true, true }, // inside the open panel
    };
    for (const auto &c : cases)
        EXPECT_EQ(isHoveringNotch(c.x, c.y, g, strip, content, c.shown), c.hovering) << c.x << "," << c.y;
}

namespace {

// Panels and watches are counters raised on create and start and lowered on destroy and stop, so a
// doubled set-up or a missed teardown shows as a value other than 0 or 1.
class FakeNotchHost : public NotchPanelHost
{
public:
    std::optional<NotchScreen> notchScreen() const override { return screen; }
    void createPanels(double) override { ++panels; }
    void destroyPanels() override { --panels; }
    void showStrip(const PanelRect &) override { stripShown = true; }
    void hideStrip() override { stripShown = false; }
    // Returns fitting as the content's fitted height; tests change fitting to make the content
    // resize.
    std::optional<double> prepareContent() override { return fitting; }
    void showContent(const PanelRect &frame) override
    {
        contentShown = true;
        contentFrame = frame;
    }
    void hideContent() override { contentShown = false; }
    void startWatching() override { ++watches; }
    void stopWatching() override { --watches; }

    // Same 1440 by 900 screen as the geometry test; resetting it models having no notch screen.
    std::optional<NotchScreen> screen = NotchScreen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 876 } };
    int panels = 0;
    int watches = 0;
    bool stripShown = false;
    bool contentShown = false;
    double fitting = 300;
    PanelRect contentFrame;
};

struct NotchPanelManagerTest : ::testing::Test
{
    // The manager gets the host, clock and scheduler, and a sink that collects each line it
    // reports.
    NotchPanelManager manager { { host, clock, scheduler, [this](const std::string &line) {
                                     lines.push_back(line);
                                 } } };
    // Advances the fake clock and scheduler together, so fired timers and elapsed time agree
    // before the pointer event arrives.
    void move(double x, double y, std::chrono::milliseconds after = 0ms)
    {
        clock.advance(after);
        scheduler.advance(after);
        manager.pointerMoved(x, y);
    }

    FakeNotchHost host;
    FakeClock clock;
    FakeScheduler scheduler;
    std::vector<std::string> lines;
};

} // namespace

TEST_F(NotchPanelManagerTest, TwoSetUpsMakeOneOfEach)
{
    // Both setEnabled and start set the notch up, yet the result must be one panel and one watch.
    manager.setEnabled(true);
    host.stripShown = false; // the launch hides every window before it starts the notch
    manager.start();
    EXPECT_EQ(host.panels, 1);
    EXPECT_EQ(host.watches, 1);
    EXPECT_TRUE(host.stripShown);
    EXPECT_TRUE(lines.empty());
}

TEST_F(NotchPanelManagerTest, NoScreenSaysSoOnceAndBuildsNothing)
{
    host.screen.reset();
    manager.setEnabled(true);
    manager.start();
    // A single message although both calls tried to set up.
    EXPECT_EQ(lines, (Texts { kNoNotchMessage }));
    EXPECT_EQ(host.panels, 0);
    EXPECT_EQ(host.watches, 0);
    EXPECT_TRUE(manager.isEnabled());
}

TEST_F(NotchPanelManagerTest, HoverOpensLeavingClosesAfterTheDelay)
{
    manager.setEnabled(true);
    // A point over the notch opens the panel at once: content is shown at the fitted height and
    // the strip hidden.
    move(720, 890);
    EXPECT_TRUE(manager.isVisible());
    EXPECT_TRUE(host.contentShown);
    EXPECT_FALSE(host.stripShown);
    EXPECT_EQ(manager.contentRect().height, 300);

    move(100, 100, 10ms); // away: the hide is pending
    move(100, 120, 100ms); // another move outside restarts it
    move(100, 140, 100ms);
    // The last outside move came at 210 ms and neither 100 ms wait hid the panel, so the delay
    // exceeds 100 ms; the 150 ms below is enough to hide it.
    EXPECT_TRUE(manager.isVisible());
    scheduler.advance(150ms);
    EXPECT_FALSE(manager.isVisible());
    EXPECT_TRUE(host.stripShown);

    // Back within 0.3 s of the last opening: stays closed; after it: opens.
    clock.advance(1s);
    move(720, 890);
    move(100, 100);
    scheduler.advance(150ms);
    clock.advance(150ms);
    // The scheduler's 150 ms did not move the clock, so only 150 ms separate this from the opening
    // at the first move back, under 0.3 s, and it stays closed.
    move(720, 890);
    EXPECT_FALSE(manager.isVisible());
    // Now 350 ms have passed since that opening, so it opens.
    move(720, 890, 200ms);
    EXPECT_TRUE(manager.isVisible());
}

TEST_F(NotchPanelManagerTest, AnOpenPanelTakesTheHeightOfItsNewContent)
{
    manager.setEnabled(true);
    move(720, 890);
    for (const double height : { 420.0, 120.0 }) {
        host.fitting = height;
        // On an open panel contentChanged asks the host for the fitted height again and shows the
        // content at that size.
        manager.contentChanged();
        EXPECT_EQ(host.contentFrame.height, height);
        EXPECT_EQ(host.contentFrame.maxY(), 900); // still hanging from the top edge
        EXPECT_EQ(manager.contentRect(), host.contentFrame); // the hover area follows
    }
    // A closed panel is sized when it next opens.
    move(100, 100);
    scheduler.advance(150ms);
    // A closed panel is not shown by contentChanged.
    manager.contentChanged();
    EXPECT_FALSE(host.contentShown);
}

TEST_F(NotchPanelManagerTest, TeardownAndReposition)
{
    manager.setEnabled(true);
    move(720, 890);
    move(100, 100);
    // A screen change leaves work pending; disabling must cancel it along with the panels and the
    // watch.
    manager.screensChanged();
    manager.setEnabled(false);
    EXPECT_EQ(host.panels, 0);
    EXPECT_EQ(host.watches, 0);
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    manager.setEnabled(true);
    host.screen.reset();
    manager.screensChanged();
    manager.screensChanged();
    // After two changes and 750 ms with no screen the strip stays hidden, while the single panel
    // set and watch are kept.
    scheduler.advance(750ms);
    EXPECT_FALSE(host.stripShown); // parked
    EXPECT_EQ(host.panels, 1);
    EXPECT_EQ(host.watches, 1);
    host.screen = NotchScreen { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1050 } };
    manager.screensChanged();
    scheduler.advance(750ms);
    EXPECT_TRUE(host.stripShown);
    // On the 1920 screen the strip is centred: (1920 − 236) / 2 = 842 and 1080 − 32 = 1048.
    EXPECT_EQ(manager.stripRect(), (PanelRect { 842, 1048, 236, 32 }));
}
