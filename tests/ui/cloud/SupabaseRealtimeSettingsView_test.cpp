/*
 * Tests the realtime sync pane in two layers. The first is the pure CloudSyncPaneModel mapping,
 * plus the two reaction functions that decide what the switch and the pane's appearance log and
 * call. The second is a SupabaseRealtimeSettingsView wired to a fake connection, fake user
 * defaults and a SettingsManager over fake platform services. Log lines are captured from stdout
 * and compared in order, while the fake records the calls made on the connection. The switch's
 * stored value lives under supabaseRealtimeEnabled in the defaults, and signing in means saving an
 * API token.
 */
#include "ui/cloud/SupabaseRealtimeSettingsView.h"

#include "cloud/RealtimeConnectionControl.h"
#include "engine/SettingsManager.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUserDefaults.h"
#include "support/Artefacts.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "support/Lines.h"

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillpane {
namespace {

// Reports whatever state set gives it and records connect and disconnect by name instead of
// acting. set emits stateChanged so a listening view updates.
class FakeRealtime : public RealtimeConnectionControl
{
    Q_OBJECT
public:
    bool isConnected() const override { return connected; }
    bool isConnecting() const override { return connecting; }
    const std::optional<std::string> &connectionError() const override { return error; }
    void connect() override { calls.push_back("connect"); }
    void disconnect() override { calls.push_back("disconnect"); }

    void set(bool isConnected, bool isConnecting, std::optional<std::string> e = std::nullopt)
    {
        connected = isConnected;
        connecting = isConnecting;
        error = std::move(e);
        emit stateChanged();
    }

    bool connected = false;
    bool connecting = false;
    std::optional<std::string> error;
    std::vector<std::string> calls;
};

using test::linesOf;

TEST(CloudSyncPaneModel, States)
{
    struct Case
    {
        const char *name;
        CloudSyncPaneInputs in;
        CloudSyncPaneModel expected;
    };
    // Input order, as the case names bear out: enabled, signed in, connected, connecting, error.
    // The badge text is green "Connected" only in the connected case and orange "Connecting..." in
    // the others, including when off. The sign-in notice shows in both signed-out cases.
    const Case cases[] = {
        { "signed out, switch off", { false, false, false, false, {} },
          { false, SystemColor::orange, "Connecting...", false, true, false, false, {} } },
        { "connecting", { true, true, false, true, {} },
          { true, SystemColor::orange, "Connecting...", true, false, false, true, {} } },
        { "connected", { true, true, true, false, {} },
          { true, SystemColor::green, "Connected", true, false, true, false, {} } },
        { "error while off", { false, true, false, false, std::string("Failed to subscribe") },
          { false, SystemColor::orange, "Connecting...", true, false, false, false, std::string("Failed to subscribe") } },
        { "signed out, stored on", { true, false, false, false, {} },
          { true, SystemColor::orange, "Connecting...", false, true, false, false, {} } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CloudSyncPaneModel::make(c.in), c.expected);
    }
}

TEST(CloudSyncPaneModel, Reactions)
{
    using Call = CloudSyncPaneReaction::Call;
    // The first argument is the new switch value and the second is whether the user is signed in.
    // On while signed in connects, on while signed out asks for the switch to go back off, and off
    // disconnects.
    EXPECT_EQ(onSwitchChange(true, true),
              (CloudSyncPaneReaction { { "SupabaseRealtime: onChange triggered, enabled=true",
                                         "SupabaseRealtime: onChange calling connect()" },
                                       Call::connect }));
    EXPECT_EQ(onSwitchChange(true, false),
              (CloudSyncPaneReaction { { "SupabaseRealtime: onChange triggered, enabled=true" }, Call::switchOff }));
    EXPECT_EQ(onSwitchChange(false, false),
              (CloudSyncPaneReaction { { "SupabaseRealtime: onChange triggered, enabled=false",
                                         "SupabaseRealtime: onChange calling disconnect()" },
                                       Call::disconnect }));

    struct Case
    {
        CloudSyncPaneInputs in;
        bool connects;
    };
    // Only the first case expects a connect: enabled, signed in, and neither connected nor
    // connecting.
    const Case cases[] = {
        { { true, true, false, false, {} }, true },
        { { true, true, false, true, {} }, false },
        { { true, true, true, false, {} }, false },
        { { true, false, false, false, {} }, false },
        { { false, true, false, false, {} }, false },
    };
    for (const Case &c : cases) {
        // The first log line always states enabled and connected; a second line appears only with
        // a connect.
        const CloudSyncPaneReaction r = onPaneAppear(c.in);
        EXPECT_EQ(r.logLines.front(), std::string("SupabaseRealtime: onAppear, isEnabled=") +
                                          (c.in.isEnabled ? "true" : "false") +
                                          ", isConnected=" + (c.in.isConnected ? "true" : "false"));
        EXPECT_EQ(r.call, c.connects ? Call::connect : Call::none);
        EXPECT_EQ(r.logLines.size(), c.connects ? 2u : 1u);
    }
}

class RealtimeSettingsViewTest : public ::testing::Test
{
protected:
    // Saving a token is what counts as signed in.
    void signIn() { settings->saveAPIToken(std::string("account")); }

    std::unique_ptr<SupabaseRealtimeSettingsView> makeView()
    {
        // The factory builds a SettingsCardHeader for each title the view asks for.
        return std::make_unique<SupabaseRealtimeSettingsView>(
            realtime, *settings, defaults, [](const QString &title) { return new SettingsCardHeader(title); });
    }

    FakeUserDefaults defaults;
    FakeSecretStore secrets;
    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    // Built from the fakes declared above it, so they must keep coming first.
    std::unique_ptr<SettingsManager> settings = std::make_unique<SettingsManager>(
        SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
    FakeRealtime realtime;
};

TEST_F(RealtimeSettingsViewTest, SignedOutWithTheSwitchStoredOn)
{
    // Stored on before the view is built, so the switch starts checked.
    defaults.setBool("supabaseRealtimeEnabled", true);
    auto view = makeView();
    testing::internal::CaptureStdout();
    view->show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SupabaseRealtime: onAppear, isEnabled=true, isConnected=false\n");
    EXPECT_TRUE(realtime.calls.empty());
    // Signed out: the switch is disabled though still checked, and no connect is made.
    EXPECT_FALSE(view->enableSwitch()->isEnabled());
    EXPECT_TRUE(view->enableSwitch()->isChecked());
    EXPECT_TRUE(view->model().showBadge);
    EXPECT_TRUE(view->model().showSignInNotice);

    // A change to on while signed out is turned back at once, and that is a change too.
    testing::internal::CaptureStdout();
    // Off, then on, set from code. The on is refused while signed out, which unchecks the switch
    // again and logs a second off with its disconnect.
    view->enableSwitch()->setChecked(false);
    view->enableSwitch()->setChecked(true);
    EXPECT_EQ(linesOf(testing::internal::GetCapturedStdout()),
              (std::vector<std::string> { "SupabaseRealtime: onChange triggered, enabled=false",
                                          "SupabaseRealtime: onChange calling disconnect()",
                                          "SupabaseRealtime: onChange triggered, enabled=true",
                                          "SupabaseRealtime: onChange triggered, enabled=false",
                                          "SupabaseRealtime: onChange calling disconnect()" }));
    // The refusal also writes false to the stored value.
    EXPECT_FALSE(defaults.boolValue("supabaseRealtimeEnabled"));
    EXPECT_FALSE(view->enableSwitch()->isChecked());
    EXPECT_EQ(realtime.calls, (std::vector<std::string> { "disconnect", "disconnect" }));
}

TEST_F(RealtimeSettingsViewTest, AppearingConnectsAnIdleChannelAndTheSwitchDrivesIt)
{
    signIn();
    defaults.setBool("supabaseRealtimeEnabled", true);
    auto view = makeView();
    testing::internal::CaptureStdout();
    view->show();
    EXPECT_EQ(linesOf(testing::internal::GetCapturedStdout()),
              (std::vector<std::string> { "SupabaseRealtime: onAppear, isEnabled=true, isConnected=false",
                                          "SupabaseRealtime: onAppear calling connect()" }));
    EXPECT_EQ(realtime.calls, (std::vector<std::string> { "connect" }));

    // Reappearing while connecting does not connect again.
    realtime.set(false, true);
    EXPECT_TRUE(view->model().showConnectingRow);
    // Hiding and showing again runs the appearance logic a second time.
    view->hide();
    view->show();
    EXPECT_EQ(realtime.calls.size(), 1u);

    // Connected: the badge reads Connected and the listening row shows.
    realtime.set(true, false);
    EXPECT_EQ(view->model().badgeText, "Connected");
    EXPECT_TRUE(view->model().showListening);
    EXPECT_TRUE(view->enableSwitch()->isEnabled());

    testing::internal::CaptureStdout();
    // Turning the switch off stores false and disconnects.
    view->enableSwitch()->setChecked(false);
    EXPECT_EQ(linesOf(testing::internal::GetCapturedStdout()),
              (std::vector<std::string> { "SupabaseRealtime: onChange triggered, enabled=false",
                                          "SupabaseRealtime: onChange calling disconnect()" }));
    EXPECT_FALSE(defaults.boolValue("supabaseRealtimeEnabled"));
    EXPECT_EQ(realtime.calls.back(), "disconnect");
}

TEST_F(RealtimeSettingsViewTest, ErrorTextIsShownAsPlainTextAndGrabbed)
{
    signIn();
    defaults.setBool("supabaseRealtimeEnabled", true);
    auto pane = makeView();
    SupabaseRealtimeSettingsView *view = pane.get();
    // Released so the unique_ptr no longer holds the pane once it is given to the card; the raw
    // pointer is kept for searching its labels.
    SettingsCard card(pane.release());
    card.resize(420, 260);
    // The error is set before showing, with markup that must appear literally.
    realtime.set(false, true, std::string("<b>Failed to get realtime token: Session expired.</b>"));
    card.show();
    const QList<QLabel *> labels = view->findChildren<QLabel *>();
    // Finds the label whose text is the raw error string.
    const auto shown = std::find_if(labels.begin(), labels.end(), [](QLabel *l) { return l->text().startsWith("<b>"); });
    ASSERT_NE(shown, labels.end());
    EXPECT_EQ((*shown)->textFormat(), Qt::PlainText);
    // The grab records the card with the error shown, for inspection.
    EXPECT_TRUE(card.grab().save(test::artefact("cloud_sync_pane.png")));
}

} // namespace
} // namespace quillpane

#include "SupabaseRealtimeSettingsView_test.moc"
