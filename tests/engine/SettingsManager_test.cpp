/*
 * Tests SettingsManager against fake defaults, a fake secret store and fake platform hooks. On
 * start it writes missing or badly typed settings back with their defaults. It applies the login
 * item, shortcuts and dock policy at once, and the notch panel on a later event-loop turn. Setters
 * write and reapply on every call but signal only on change. The API token lives only in the
 * keyring, clearing the session resets account fields alone, and a session check asks the
 * validator only when a token exists.
 */
#include "engine/SettingsManager.h"

#include "fakes/FakePlatform.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/TempHome.h"
#include "platform/AppPaths.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace quillpane;

namespace {

// Service and account of the API token's item in the fake secret store, used to seed, read and
// check it.
const std::pair<std::string, std::string> kTokenItem { "com.quillpane.apitoken", "userApiToken" };

// One set of fakes, so each test can seed stored values, start a manager over them and inspect
// what it wrote or called.
struct Platform
{
    // The seed becomes the stored values before any manager reads them.
    explicit Platform(Json seed = Json::object())
        : defaults(std::move(seed))
    {
    }

    std::unique_ptr<SettingsManager> start()
    {
        // Each call builds a new manager, which reads and applies the seeded values while it is
        // constructed.
        return std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
    }

    FakeUserDefaults defaults;
    FakeSecretStore secrets;
    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
};

void drainEvents()
{
    // Runs the events queued so far. This is how the deferred notch-panel update gets applied in
    // these tests.
    QCoreApplication::processEvents();
}

} // namespace

TEST(SettingsManager, FirstStartWritesEveryDefaultAndAppliesIt)
{
    Platform p;
    auto settings = p.start();

    const Json expected = {
        { "userEmail", "" },
        { "userName", "" },
        { "launchAtLogin", false },
        { "defaultRefreshInterval", 60.0 },
        { "globalShortcutEnabled", true },
        { "persistCardState", true },
        { "hasPromptedForSync", false },
        { "weatherLocation", "" },
        { "showInDock", false },
        { "hideOnClickOutside", false },
        { "floatingPanelsShortcutEnabled", true },
        { "notchPanelEnabled", false },
    };
    // A fresh start writes all twelve defaults. Keys without a default, such as userId and the
    // workspace ids, stay absent.
    EXPECT_EQ(p.defaults.values(), expected) << p.defaults.values().dump();

    // Each setting is applied once with its default: login item off, both shortcuts on, and the
    // Accessory policy because showInDock is false.
    EXPECT_EQ(p.loginItem.calls, std::vector<bool> { false });
    EXPECT_TRUE(p.shortcuts.isEnabled("toggleMainWindow"));
    EXPECT_TRUE(p.shortcuts.isEnabled("toggleFloatingPanels"));
    EXPECT_EQ(p.dock.calls, std::vector<ActivationPolicy> { ActivationPolicy::Accessory });
    EXPECT_TRUE(p.notch.calls.empty()) << "the notch panel is switched on a later turn";
    drainEvents();
    EXPECT_EQ(p.notch.calls, std::vector<bool> { false });

    EXPECT_FALSE(settings->isLoggedIn());
    // With no token the user is signed out, yet the session counts as valid until a check says
    // otherwise.
    EXPECT_TRUE(settings->isSessionValid());
    EXPECT_FALSE(settings->userId().has_value());
    EXPECT_EQ(settings->defaultRefreshInterval(), 60.0);
}

TEST(SettingsManager, StoredValuesAreReadByKind)
{
    struct Case
    {
        const char *name;
        Json stored;
        std::function<void(const SettingsManager &, const Platform &)> check;
    };
    // Each case seeds a fresh Platform and manager, so no case can affect another.
    const std::vector<Case> cases {
        { "interval below 30 is reset",
          { { "defaultRefreshInterval", 10 } },
          [](const SettingsManager &s, const Platform &p) {
              // 10 is below the minimum of 30, so 60 is used and written back over the stored
              // value.
              EXPECT_EQ(s.defaultRefreshInterval(), 60.0);
              EXPECT_EQ(p.defaults.value("defaultRefreshInterval"), Json(60.0));
          } },
        { "interval of 30 stays",
          { { "defaultRefreshInterval", 30 } },
          [](const SettingsManager &s, const Platform &) {
              // The minimum is inclusive: exactly 30 is kept.
              EXPECT_EQ(s.defaultRefreshInterval(), 30.0);
          } },
        { "text where a Boolean belongs reads as the default",
          { { "globalShortcutEnabled", "no" }, { "showInDock", "yes" } },
          [](const SettingsManager &s, const Platform &p) {
              // Text under a Boolean key is not parsed. globalShortcutEnabled falls back to true
              // and showInDock to false, and the default replaces the text in storage.
              EXPECT_TRUE(s.globalShortcutEnabled());
              EXPECT_FALSE(s.showInDock());
              EXPECT_EQ(p.defaults.value("globalShortcutEnabled"), Json(true));
          } },
        { "stored Booleans are applied",
          { { "globalShortcutEnabled", false },
            { "showInDock", true },
            { "launchAtLogin", true },
            { "floatingPanelsShortcutEnabled", false } },
          [](const SettingsManager &, const Platform &p) {
              EXPECT_FALSE(p.shortcuts.isEnabled("toggleMainWindow"));
              EXPECT_FALSE(p.shortcuts.isEnabled("toggleFloatingPanels"));
              // A stored true for showInDock selects the Regular policy at start.
              EXPECT_EQ(p.dock.calls, std::vector<ActivationPolicy> { ActivationPolicy::Regular });
              EXPECT_EQ(p.loginItem.calls, std::vector<bool> { true });
          } },
        { "integer user id is kept",
          { { "userId", 42 } },
          [](const SettingsManager &s, const Platform &p) {
              EXPECT_EQ(s.userId(), std::optional<std::int64_t>(42));
              EXPECT_EQ(p.defaults.value("userId"), Json(42));
          } },
        { "user id of another kind is dropped",
          { { "userId", "42" } },
          [](const SettingsManager &s, const Platform &p) {
              // A user id stored as text is not converted. It is removed from the defaults.
              EXPECT_FALSE(s.userId().has_value());
              EXPECT_FALSE(p.defaults.contains("userId"));
          } },
        { "account and workspace texts",
          { { "userEmail", "a@b.c" },
            { "userName", "Ann" },
            { "currentWorkspaceId", "w1" },
            { "currentWorkspaceName", "Team" },
            { "weatherLocation", "Oslo" } },
          [](const SettingsManager &s, const Platform &) {
              EXPECT_EQ(s.email(), "a@b.c");
              EXPECT_EQ(s.userName(), "Ann");
              EXPECT_EQ(s.currentWorkspaceId(), std::optional<std::string>("w1"));
              EXPECT_EQ(s.currentWorkspaceName(), std::optional<std::string>("Team"));
              EXPECT_EQ(s.weatherLocation(), "Oslo");
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Platform p(c.stored);
        auto settings = p.start();
        c.check(*settings, p);
    }
}

TEST(SettingsManager, EveryAssignmentWritesAndActsEvenWhenUnchanged)
{
    Platform p;
    auto settings = p.start();
    // Runs the notch update queued by start, so the notch calls below begin with one entry.
    drainEvents();
    int dockSignals = 0;
    QObject::connect(settings.get(), &SettingsManager::showInDockChanged, [&] { ++dockSignals; });

    settings->setShowInDock(false);
    settings->setShowInDock(false);
    // Start set the policy once and each unchanged assignment set it again: 1 + 2 = 3 calls.
    EXPECT_EQ(p.dock.calls.size(), 3u) << "the policy is set again for an unchanged value";
    EXPECT_EQ(dockSignals, 0) << "observers hear of changes only";
    settings->setShowInDock(true);
    EXPECT_EQ(p.dock.calls.back(), ActivationPolicy::Regular);
    EXPECT_EQ(dockSignals, 1);

    settings->setDefaultRefreshInterval(10);
    // Unlike at start, a value below 30 is stored as given.
    EXPECT_EQ(p.defaults.value("defaultRefreshInterval"), Json(10.0)) << "no range check while running";

    settings->setGlobalShortcutEnabled(false);
    EXPECT_FALSE(p.shortcuts.isEnabled("toggleMainWindow"));
    // The main-window setting leaves the floating-panels shortcut alone.
    EXPECT_TRUE(p.shortcuts.isEnabled("toggleFloatingPanels"));

    settings->setCurrentWorkspaceId("w");
    EXPECT_EQ(p.defaults.value("currentWorkspaceId"), Json("w"));
    settings->setCurrentWorkspaceId(std::nullopt);
    // Assigning no workspace removes the key rather than writing a null.
    EXPECT_FALSE(p.defaults.contains("currentWorkspaceId"));

    // The deferred notch update applies the value the setting has when it runs.
    settings->setNotchPanelEnabled(true);
    settings->setNotchPanelEnabled(false);
    drainEvents();
    // One false comes from start. The two assignments each queue an update, and both run after the
    // value is back to false, giving false, false, false.
    EXPECT_EQ(p.notch.calls, (std::vector<bool> { false, false, false }));
}

TEST(SettingsManager, FailedLoginItemUpdateIsPrintedAndTheChoiceKept)
{
    Platform p;
    auto settings = p.start();
    // The fake login item fails its next update with this text.
    p.loginItem.failWith = "no autostart folder";
    testing::internal::CaptureStdout();
    settings->setLaunchAtLogin(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to update launch at login: no autostart folder\n");
    // The failure is only printed: the chosen value is still held and stored.
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(p.defaults.value("launchAtLogin"), Json(true));
}

TEST(SettingsManager, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    TempHome home;
    // A file-backed defaults store and the XDG autostart login item take the place of the fakes,
    // so the entry can be checked on disk.
    JsonFileUserDefaults defaults(JsonFileUserDefaults::standardPath());
    FakeSecretStore secrets;
    XdgAutostartLoginItem loginItem(home.path() + "/bin/quillpane");
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    const SettingsManager::Services services {
        defaults, secrets, loginItem, shortcuts, dock, notch, validator
    };
    const QString entry = AppPaths::autostartFile();

    {
        SettingsManager settings(services);
        // launchAtLogin defaults to false, so start creates no entry.
        EXPECT_FALSE(QFileInfo::exists(entry));
        settings.setLaunchAtLogin(true);
        EXPECT_TRUE(QFileInfo::exists(entry));
    }
    {
        // The next start registers again from the stored value; switching off removes it.
        JsonFileUserDefaults reread(JsonFileUserDefaults::standardPath());
        // A second defaults object reads the file the first manager wrote, so the choice survives
        // a restart.
        SettingsManager settings({ reread, secrets, loginItem, shortcuts, dock, notch, validator });
        EXPECT_TRUE(settings.launchAtLogin());
        EXPECT_TRUE(QFileInfo::exists(entry));
        settings.setLaunchAtLogin(false);
        EXPECT_FALSE(QFileInfo::exists(entry));
    }
}

TEST(SettingsManager, ApiTokenLivesInTheKeychainOnly)
{
    Platform p;
    p.secrets.items[kTokenItem] = "stored-token";
    auto settings = p.start();
    EXPECT_EQ(settings->apiToken(), std::optional<std::string>("stored-token"));
    EXPECT_TRUE(settings->isLoggedIn());

    // The item already exists, so saving updates it. The whole defaults dump is checked to hold no
    // "token" text.
    settings->saveAPIToken("new-token");
    EXPECT_EQ(p.secrets.items[kTokenItem], "new-token");
    EXPECT_EQ(p.secrets.updates, 1);
    EXPECT_EQ(p.defaults.values().dump().find("token"), std::string::npos);

    // An empty token deletes the keyring item and signs the user out.
    settings->saveAPIToken(std::string());
    EXPECT_EQ(p.secrets.items.count(kTokenItem), 0u);
    EXPECT_FALSE(settings->apiToken().has_value());
    EXPECT_FALSE(settings->isLoggedIn());

    // A refused write is printed; the token is still held for this run.
    p.secrets.failNextWrite(SecretWriteResult::Outcome::AddFailed, 7, "");
    testing::internal::CaptureStdout();
    settings->saveAPIToken("kept");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error saving to the keyring: 7\n");
    // Still logged in: the token is held in memory although the keyring has no item.
    EXPECT_TRUE(settings->isLoggedIn());
    EXPECT_EQ(p.secrets.items.count(kTokenItem), 0u);
}

TEST(SettingsManager, TokenThatIsNotUtf8ReadsAsAbsent)
{
    Platform p;
    p.secrets.items[kTokenItem] = "\xff\xfe";
    auto settings = p.start();
    // Bytes that are not valid UTF-8 are not returned as a token.
    EXPECT_FALSE(settings->apiToken().has_value());
}

TEST(SettingsManager, ClearSessionResetsTheAccountOnly)
{
    Platform p({ { "userEmail", "a@b.c" },
                 { "userName", "Ann" },
                 { "userId", 7 },
                 { "currentWorkspaceId", "w" },
                 { "currentWorkspaceName", "W" },
                 { "hasPromptedForSync", true },
                 { "weatherLocation", "Oslo" },
                 { "launchAtLogin", true } });
    p.secrets.items[kTokenItem] = "t";
    auto settings = p.start();
    // Marking the session invalid first shows that clearSession also restores validity.
    settings->setIsSessionValid(false);

    settings->clearSession();

    // Email and name become empty texts, the id and workspace keys are removed, the sync prompt
    // flag is cleared and the token item deleted. Launch at login and the weather location keep
    // their values.
    EXPECT_EQ(settings->email(), "");
    EXPECT_EQ(p.defaults.value("userEmail"), Json(""));
    EXPECT_EQ(p.defaults.value("userName"), Json(""));
    for (const char *key : { "userId", "currentWorkspaceId", "currentWorkspaceName" })
        EXPECT_FALSE(p.defaults.contains(key)) << key;
    EXPECT_EQ(p.defaults.value("hasPromptedForSync"), Json(false));
    EXPECT_TRUE(p.secrets.items.empty());
    EXPECT_FALSE(settings->isLoggedIn());
    EXPECT_TRUE(settings->isSessionValid());
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(settings->weatherLocation(), "Oslo");
}

TEST(SettingsManager, SessionCheck)
{
    Platform p;
    auto settings = p.start();
    settings->checkSessionValidity();
    // Without a token no request is sent, and the session is marked invalid at once.
    EXPECT_FALSE(settings->isSessionValid()) << "signed out is invalid at once";
    EXPECT_TRUE(p.validator.pending.empty());

    settings->saveAPIToken("t");
    settings->setIsSessionValid(true);
    settings->checkSessionValidity();
    // With a token, one validation request is queued on the fake and left unanswered.
    ASSERT_EQ(p.validator.pending.size(), 1u);
    EXPECT_TRUE(settings->isSessionValid()) << "unchanged until the server answers";
    p.validator.answer(false);
    EXPECT_FALSE(settings->isSessionValid());

    // An answer that arrives after the manager is gone is dropped.
    settings->checkSessionValidity();
    // The test only requires that the late answer completes without touching the destroyed
    // manager.
    settings.reset();
    p.validator.answer(true);
}

