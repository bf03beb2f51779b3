/*
 * Tests secret storage two ways. Against a fake store, each kind of failed write must print the
 * caller's message line, with the failure's code and text, to standard output, and a good write
 * prints nothing. When a secret service runs on the session bus, the libsecret store must add,
 * update, load and delete items under a throwaway service name. The real-keyring test skips when
 * no service runs, unless QUILLPANE_REQUIRE_SECRET_SERVICE is set; then it waits up to 15 seconds
 * and fails.
 */
#include "fakes/FakeSecretStore.h"
#include "fakes/TempHome.h"
#include "platform/linux/LibsecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// Whether a secret service is running on the session bus now (not merely activatable:
// activating one outside a prepared session could wait on an unlock prompt).
// A daemon started just before the tests may take a moment to claim its name, so a run that
// requires the service waits a little for it.
bool secretServiceRunning(bool wait)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A zero deadline has already expired, so without wait the loop checks once; with wait it
    // polls every 100 ms for up to 15 s.
    QDeadlineTimer deadline(wait ? 15000 : 0);
    for (;;) {
        if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

} // namespace

TEST(SecretStore, WriteFailuresPrintTheCallersLineWithCodeAndMessage)
{
    FakeSecretStore store;
    const struct
    {
        SecretWriteResult::Outcome outcome;
        // Picks the set of message prefixes; the same outcome prints differently under the
        // credential and API-token sets.
        const SecretFailureMessages &messages;
        const char *line;
    } cases[] = {
        { SecretWriteResult::Outcome::AddFailed, keychain::kCredentialManagerMessages,
          "CredentialManager: Failed to add a keyring item: 2 (Cannot create an item in a locked "
          "collection)\n" },
        { SecretWriteResult::Outcome::UpdateFailed, keychain::kCredentialManagerMessages,
          "CredentialManager: Failed to update a keyring item: 2 (Cannot create an item in a locked "
          "collection)\n" },
        { SecretWriteResult::Outcome::SearchFailed, keychain::kApiTokenMessages,
          "Error searching the keyring: 2 (Cannot create an item in a locked collection)\n" },
        { SecretWriteResult::Outcome::AddFailed, keychain::kApiTokenMessages,
          "Error saving to the keyring: 2 (Cannot create an item in a locked collection)\n" },
    };
    for (const auto &c : cases) {
        // The code 2 and this text appear verbatim in each expected line, after the prefix the
        // message set gives that outcome.
        store.failNextWrite(c.outcome, 2, "Cannot create an item in a locked collection");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(store.saveReporting(keychain::kCredentialsService, "basic-X", "u:p", c.messages));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
    // No failed write left an item in the fake.
    EXPECT_TRUE(store.items.empty());

    testing::internal::CaptureStdout();
    EXPECT_TRUE(store.saveReporting(keychain::kCredentialsService, "basic-X", "u:p",
                                    keychain::kCredentialManagerMessages));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A locked store loads nothing, even the item just saved.
    store.locked = true;
    EXPECT_EQ(store.load(keychain::kCredentialsService, "basic-X"), std::nullopt);
}

TEST(LibsecretStore, SavesUpdatesLoadsAndDeletesInARealKeyring)
{
    TempHome home;
    // Keeps any data-directory writes inside the temporary home.
    home.set("XDG_DATA_HOME", home.path() + "/data");
    const bool required = qEnvironmentVariableIsSet("QUILLPANE_REQUIRE_SECRET_SERVICE");
    if (!secretServiceRunning(required)) {
        if (required)
            FAIL() << "no secret service on the session bus, but this run requires one";
        GTEST_SKIP() << "no secret service on the session bus (tools/test starts one)";
    }

    LibsecretStore store;
    EXPECT_TRUE(store.isAvailable());
    // A service of its own, so a developer's real items are never touched.
    const std::string service =
        "com.quillpane.test-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string account =
        "basic-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    // substr(6) drops the six characters of basic-, so the two accounts share the random part and
    // differ only in prefix.
    const std::string other = "bearer-" + account.substr(6);

    EXPECT_EQ(store.load(service, account), std::nullopt);

    // Colons and a non-ASCII letter check that the secret comes back byte for byte.
    SecretWriteResult first = store.save(service, account, "user:pa:ss:wörd");
    ASSERT_TRUE(first.ok()) << first.status();
    EXPECT_EQ(first.outcome, SecretWriteResult::Outcome::Added);
    EXPECT_EQ(store.load(service, account), std::optional<std::string>("user:pa:ss:wörd"));
    EXPECT_EQ(store.load(service, other), std::nullopt);
    // A load matches on both service and account.
    EXPECT_EQ(store.load("com.quillpane.other-service", account), std::nullopt);

    // A second save finds the item and updates it rather than adding a twin.
    SecretWriteResult second = store.save(service, account, "user:new");
    ASSERT_TRUE(second.ok()) << second.status();
    EXPECT_EQ(second.outcome, SecretWriteResult::Outcome::Updated);
    EXPECT_EQ(store.load(service, account), std::optional<std::string>("user:new"));

    ASSERT_TRUE(store.save(service, other, "token").ok());
    // Removing one account leaves the other under the same service untouched.
    EXPECT_TRUE(store.remove(service, account));
    EXPECT_EQ(store.load(service, account), std::nullopt);
    EXPECT_EQ(store.load(service, other), std::optional<std::string>("token"));
    EXPECT_TRUE(store.remove(service, account)) << "deleting a missing item is no failure";
    EXPECT_TRUE(store.remove(service, other));
}
