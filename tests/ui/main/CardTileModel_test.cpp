/*
 * Checks the plain model that cardTileModel builds from a CardState and a TileInputs, with no
 * widgets involved. It covers which toolbar actions and menu entries a pull or push card gets, how
 * the card's flags change button symbols, tints and tooltips, and when the cloud button and the
 * stale and repair banners show. It also checks that an agent push card gets a tracker id and no
 * controls. The helpers give every case the same fixed card, so only the source and inputs vary.
 * They flatten the model into lists, so each case compares whole ordered sequences in one check.
 * The pure toggles toggledCloudSync and toggledNotchPin are tested last.
 */
#include "ui/main/CardTileModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

// The config id and the state id get the same random Uuid, so the two always agree. The name and
// the "ok" result stay fixed, so only the source differs between cases.
CardState card(CardSource source)
{
    CardState s;
    s.config.id = Uuid::random();
    s.id = s.config.id;
    s.config.name = "Build";
    s.config.source = std::move(source);
    s.result = CardFetchResult::simple("ok");
    return s;
}

// Keeps only each button's action, so the table cases check which buttons appear and in what
// order, and ignore their looks.
std::vector<TileAction> toolbarActions(const CardTileModel &m)
{
    std::vector<TileAction> out;
    for (const ToolbarButtonModel &b : m.toolbar)
        out.push_back(b.action);
    return out;
}

// Menu entries as texts, "-" for a divider and a trailing "(off)" for a disabled entry.
std::vector<std::string> menuTexts(const CardTileModel &m)
{
    std::vector<std::string> out;
    for (const MenuEntryModel &e : m.menu)
        out.push_back(e.divider ? "-" : e.text + (e.enabled ? "" : " (off)"));
    return out;
}

using A = TileAction;
using Texts = std::vector<std::string>;

} // namespace

TEST(CardTileModel, ToolbarAndMenuFollowSourceAndCallbacks)
{
    struct Case
    {
        const char *name;
        CardSource source;
        TileInputs inputs;
        std::vector<TileAction> toolbar;
        Texts menu;
    };
    // Sets the first three TileInputs members by position and leaves the fourth false and the two
    // optionals empty. The expected menus below show that these inputs offer Edit but leave
    // desktop pinning off.
    const TileInputs all { true, true, true, false, std::nullopt, std::nullopt };
    const TileInputs none {};
    TileInputs pinned = all;
    pinned.desktopPinned = true;
    // The menus show three outcomes. With desktopPinned left at its default in none, the "Pin to
    // Desktop" entry is there but disabled. Set to false, it becomes choosable. Set to true, it
    // reads "Unpin from Desktop".
    TileInputs unpinned = none;
    unpinned.desktopPinned = false;
    // A push card never gets Refresh. Without the edit input, the menu loses "Edit..." and
    // therefore opens on the divider. The file pull case shows that the menu-bar and hide buttons
    // depend on inputs, not on the source.
    const std::vector<Case> cases = {
        { "pull, every callback",
          CardSource::pull(PullMode::http),
          all,
          { A::refresh, A::toggleMenuBar, A::hide, A::deleteCard },
          { "Refresh", "Edit...", "-", "Pin to Desktop (off)", "Pin to Notch", "-", "Delete" } },
        { "push, every callback",
          CardSource::push("feed"),
          all,
          { A::toggleMenuBar, A::hide, A::deleteCard },
          { "Edit...", "-", "Pin to Desktop (off)", "Pin to Notch", "-", "Delete" } },
        { "push without edit starts with the divider",
          CardSource::push("feed"),
          none,
          { A::deleteCard },
          { "-", "Pin to Desktop (off)", "Pin to Notch", "-", "Delete" } },
        { "pull, pinned to the desktop",
          CardSource::pull(PullMode::script),
          pinned,
          { A::refresh, A::toggleMenuBar, A::hide, A::deleteCard },
          { "Refresh", "Edit...", "-", "Unpin from Desktop", "Pin to Notch", "-", "Delete" } },
        { "file pull, pinning available",
          CardSource::pull(PullMode::file),
          unpinned,
          { A::refresh, A::deleteCard },
          { "Refresh", "-", "Pin to Desktop", "Pin to Notch", "-", "Delete" } },
    };
    // Each expectation streams the case name, so a failure names the row that broke.
    for (const Case &c : cases) {
        const CardTileModel m = cardTileModel(card(c.source), c.inputs);
        EXPECT_EQ(toolbarActions(m), c.toolbar) << c.name;
        EXPECT_EQ(menuTexts(m), c.menu) << c.name;
        // In every case the last entry is "Delete", and it must be marked destructive.
        EXPECT_TRUE(m.menu.back().destructive) << c.name;
    }
}

TEST(CardTileModel, ButtonLooksFollowTheCard)
{
    // Every look-changing flag is turned on at once, then each is checked on its own button.
    CardState s = card(CardSource::pull(PullMode::http));
    s.isLoading = true;
    s.config.hidden = true;
    s.config.showInNotch = true;
    s.config.defaultMenuBar = true;
    const TileInputs all { true, true, true, false, std::nullopt, std::nullopt };
    CardTileModel m = cardTileModel(s, all);
    // With all callbacks present, a pull card has the four buttons refresh, menu bar, hide and
    // delete, in that order.
    ASSERT_EQ(m.toolbar.size(), 4u);
    EXPECT_EQ(m.toolbar[0],
              (ToolbarButtonModel { A::refresh, "arrow.clockwise", SystemColor::secondary, true, "" }));
    EXPECT_EQ(m.toolbar[1],
              (ToolbarButtonModel { A::toggleMenuBar, "menubar.dock.rectangle", SystemColor::blue, false,
                                    "Remove from tray" }));
    EXPECT_EQ(m.toolbar[2],
              (ToolbarButtonModel { A::hide, "eye", SystemColor::secondary, false, "Unhide card" }));
    EXPECT_EQ(m.toolbar[3], (ToolbarButtonModel { A::deleteCard, "trash", SystemColor::red, false, "" }));
    // Index 4 is the notch entry: Refresh, Edit..., divider and the desktop entry come first.
    EXPECT_EQ(m.menu[4].text, "Unpin from Notch");

    // Turning the flags back off must restore the resting looks. This shows each look follows the
    // current state and is not latched.
    s.isLoading = false;
    s.config.hidden = false;
    s.config.defaultMenuBar = false;
    m = cardTileModel(s, all);
    EXPECT_FALSE(m.toolbar[0].spinning);
    EXPECT_EQ(m.toolbar[1].tint, SystemColor::secondary);
    EXPECT_EQ(m.toolbar[1].tooltip, "Add to tray");
    EXPECT_EQ(m.toolbar[2].symbol, "eye.slash");
    EXPECT_EQ(m.toolbar[2].tooltip, "Hide card");
}

TEST(CardTileModel, CloudButtonBannersAndAgentFace)
{
    // The cloud button shows only for a push card while signed in.
    TileInputs signedIn;
    signedIn.isLoggedIn = true;
    CardState push = card(CardSource::push("feed"));
    EXPECT_TRUE(cardTileModel(push, signedIn).cloud.visible);
    EXPECT_FALSE(cardTileModel(push, TileInputs {}).cloud.visible);
    EXPECT_FALSE(cardTileModel(card(CardSource::pull(PullMode::http)), signedIn).cloud.visible);

    // With no remoteCardId, the button shows sync as disabled and is not highlighted.
    EXPECT_EQ(
        cardTileModel(push, signedIn).cloud,
        (CloudButtonModel { true, false, "icloud.slash", SystemColor::secondary, "Cloud sync disabled" }));
    push.config.remoteCardId = "feed";
    push.config.cloudSyncEnabled = false; // plays no part
    EXPECT_EQ(cardTileModel(push, signedIn).cloud,
              (CloudButtonModel { true, true, "cloud.fill", SystemColor::blue, "Cloud sync enabled" }));
    // A failed upload shows while sync is on, and not once it is off.
    TileInputs failed = signedIn;
    failed.syncFailure = "Request failed with status 500";
    EXPECT_EQ(cardTileModel(push, failed).cloud,
              (CloudButtonModel { true, true, "exclamationmark.triangle.fill", SystemColor::orange,
                                  "Cloud sync failed: Request failed with status 500" }));
    // Clearing the link makes the failure text disappear even though the inputs still carry it.
    CardState unsynced = push;
    unsynced.config.remoteCardId.reset();
    EXPECT_EQ(cardTileModel(unsynced, failed).cloud.tooltip, "Cloud sync disabled");

    // Stale without an error: the badge only; with one: the banner too.
    CardState stale = card(CardSource::pull(PullMode::http));
    // Staleness alone gives no banner; the banner needs a current error as well.
    stale.isStale = true;
    EXPECT_FALSE(cardTileModel(stale, {}).staleBanner);
    stale.currentError = CardState::CurrentError { "down", CardErrorType::timeout };
    EXPECT_TRUE(cardTileModel(stale, {}).staleBanner);

    // A file card shows the repair banner only once access to its file was lost.
    CardState file = card(CardSource::pull(PullMode::file));
    EXPECT_FALSE(cardTileModel(file, {}).repairBanner);
    // The repair banner follows an authentication error in the result, not the file mode alone.
    file.result = CardFetchResult::error("Access denied - please re-select the file",
                                         CardErrorType::authenticationError);
    EXPECT_TRUE(cardTileModel(file, {}).repairBanner);

    // The push id "ai-claude" yields the tracker id "claude". An agent card gets neither toolbar
    // nor menu, even when signed in.
    const CardTileModel agent = cardTileModel(card(CardSource::push("ai-claude")), signedIn);
    EXPECT_EQ(agent.agentTrackerId, std::optional<std::string>("claude"));
    EXPECT_TRUE(agent.toolbar.empty());
    EXPECT_TRUE(agent.menu.empty());
}

TEST(CardTileModel, CloudSyncToggle)
{
    // The name is set to differ from the push id, so the check on remoteCardId shows the link
    // comes from the source, "build-feed".
    CardConfig push = card(CardSource::push("build-feed")).config;
    push.name = "Build Feed";
    push.refreshInterval = 90.9;
    CloudSyncToggle on = toggledCloudSync(push);
    EXPECT_TRUE(on.upload);
    EXPECT_EQ(on.config.remoteCardId, std::optional<std::string>("build-feed"));
    // Feeding the toggled config back in switches sync off again: the link is cleared and no
    // upload is asked for.
    CloudSyncToggle off = toggledCloudSync(on.config);
    EXPECT_FALSE(off.upload);
    EXPECT_FALSE(off.config.remoteCardId);

    // toggledNotchPin flips showInNotch, so applying it twice returns it to off.
    EXPECT_TRUE(toggledNotchPin(push).showInNotch);
    EXPECT_FALSE(toggledNotchPin(toggledNotchPin(push)).showInNotch);
}
