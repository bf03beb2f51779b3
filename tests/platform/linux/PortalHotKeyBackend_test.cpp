/*
 * Tests the portal-backed global hotkey backend on a private session bus. A table pins the
 * conversion of key combinations into the portal's trigger notation, and a run with no portal
 * checks that shortcuts stay unavailable. A fake GlobalShortcuts portal then checks session
 * creation, binding and which presses reach a handler. The fake returns a request path at once and
 * sends that request's Response signal from a zero-delay timer, so the answer reaches the client
 * only after the method call has returned.
 */
#include "platform/linux/PortalHotKeyBackend.h"

#include "fakes/FakeUserDefaults.h"
#include "platform/KeyboardShortcuts.h"
#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// The desktop portal's GlobalShortcuts interface as a desktop offers it: a session per
// program, a list of bound shortcuts, and the Activated/Deactivated signals.
class FakeShortcutsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    // Keeps its own connection so signals go out on the bus it is registered on.
    explicit FakeShortcutsPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }
    uint version() const { return 1; }

    // Session path from the latest CreateSession; press uses it when no other session is given.
    QString session;
    // One entry per BindShortcuts call, in arrival order; tests count calls by its size.
    std::vector<QList<PortalShortcut>> binds;

    void press(const QString &id, const QString &inSession = {})
    {
        // Sends Activated and then Deactivated for the id, a whole press and release, with
        // timestamp 1 and empty options.
        for (const char *signal : { "Activated", "Deactivated" }) {
            QDBusMessage message = QDBusMessage::createSignal(PortalHotKeyBackend::kPath,
                                                              PortalHotKeyBackend::kInterface, signal);
            message << QVariant::fromValue(QDBusObjectPath(inSession.isEmpty() ? session : inSession)) << id
                    << qulonglong(1) << QVariantMap();
            m_bus.send(message);
        }
    }

public slots:
    // Builds the path from the caller's name and session_handle_token, and hands it back in the
    // Response results under session_handle.
    QDBusObjectPath CreateSession(const QVariantMap &options)
    {
        const QString sender = senderPart();
        session = "/org/freedesktop/portal/desktop/session/" + sender + "/" +
                  options.value("session_handle_token").toString();
        return respond(options, { { "session_handle", session } });
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath &, const QList<quillpane::PortalShortcut> &shortcuts,
                                  const QString &, const QVariantMap &options)
    {
        binds.push_back(shortcuts);
        return respond(options, {});
    }

private:
    // A unique name such as :1.42 becomes 1_42: the leading colon is dropped and dots turn into
    // underscores, the form the session and request paths use.
    QString senderPart() const
    {
        QString sender = message().service().mid(1);
        return sender.replace('.', '_');
    }

    // The caller's handle_token fixes the request path, so the client can predict it before the
    // answer arrives; result code 0 marks success.
    QDBusObjectPath respond(const QVariantMap &options, const QVariantMap &results)
    {
        const QString path = "/org/freedesktop/portal/desktop/request/" + senderPart() + "/" +
                             options.value("handle_token").toString();
        QTimer::singleShot(0, this, [this, path, results] {
            QDBusMessage response =
                QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            response << uint(0) << results;
            m_bus.send(response);
        });
        return QDBusObjectPath(path);
    }

    QDBusConnection m_bus;
};

TEST(PortalHotKeyBackend, TriggersInTheShortcutsNotation)
{
    struct Case
    {
        const char *combination;
        std::optional<QString> trigger;
    };
    // Modifiers become upper-case names with Meta as LOGO, letters go lower case and Space becomes
    // space; a lone key, Hyper, F25 and the last key give no trigger.
    const Case cases[] = {
        { "Ctrl+Alt+Meta+M", QString("CTRL+ALT+LOGO+m") },
        { "Shift+Meta+F12", QString("SHIFT+LOGO+F12") },
        { "Ctrl+7", QString("CTRL+7") },
        { "Alt+Space", QString("ALT+space") },
        { "M", std::nullopt }, // a global shortcut needs a modifier
        { "Ctrl+Hyper+M", std::nullopt },
        { "Ctrl+F25", std::nullopt },
        { "Ctrl+\xC3\xA9", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.combination);
        EXPECT_EQ(PortalHotKeyBackend::portalTrigger(c.combination), c.trigger);
    }
}

TEST(PortalHotKeyBackend, WithoutAPortalShortcutsStayUnavailable)
{
    test::PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PortalHotKeyBackend backend(bus.connect("client-no-portal"));
    FakeUserDefaults defaults;
    KeyboardShortcuts shortcuts(defaults, &backend);
    shortcuts.setEnabled(shortcuts::kToggleMainWindow, true);
    // The predicate never holds, so this is a plain 300 ms pause for whatever the backend might
    // hear.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(backend.isAvailable());
    EXPECT_FALSE(shortcuts.isAvailable());
}

TEST(PortalHotKeyBackend, BindsEnabledNamesAndCallsTheHandlerOnRelease)
{
    test::PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    // Called before the fake is exported, since its BindShortcuts slot takes a list of
    // PortalShortcut.
    PortalHotKeyBackend::registerTypes();
    QDBusConnection portalBus = bus.connect("fake-portal");
    FakeShortcutsPortal portal(portalBus);
    ASSERT_TRUE(portalBus.registerObject(PortalHotKeyBackend::kPath, &portal,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(portalBus.registerService(PortalHotKeyBackend::kService));

    // A separate connection gives the client its own unique name, which the fake puts into the
    // paths it builds.
    PortalHotKeyBackend backend(bus.connect("client"));
    FakeUserDefaults defaults;
    KeyboardShortcuts shortcuts(defaults, &backend);
    int toggles = 0;
    int panels = 0;
    shortcuts.setKeyUpHandler(shortcuts::kToggleMainWindow, [&] { ++toggles; });
    shortcuts.setKeyUpHandler(shortcuts::kToggleFloatingPanels, [&] { ++panels; });
    // Enabled before the portal answered: bound once it did.
    shortcuts.setEnabled(shortcuts::kToggleMainWindow, true);
    ASSERT_TRUE(test::waitUntil([&] { return portal.binds.size() == 1; }));
    EXPECT_TRUE(shortcuts.isAvailable());
    ASSERT_EQ(portal.binds[0].size(), 1);
    const PortalShortcut &bound = portal.binds[0][0];
    EXPECT_EQ(bound.id, "toggleMainWindow");
    EXPECT_EQ(bound.properties.value("preferred_trigger").toString(), "CTRL+ALT+LOGO+m");
    EXPECT_FALSE(bound.properties.value("description").toString().isEmpty());
    // The backend took its session from the Response results, so it matches the path the fake
    // built.
    EXPECT_EQ(backend.session(), portal.session);

    portal.press("toggleMainWindow");
    ASSERT_TRUE(test::waitUntil([&] { return toggles == 1; }));
    // Another session's presses, an unknown name and a disabled name do nothing.
    portal.press("toggleMainWindow", "/org/freedesktop/portal/desktop/session/other/x");
    portal.press("somethingElse");
    portal.press("toggleFloatingPanels");
    // The portal's signals arrive in the order sent: once a press after them has counted, they
    // have all been handled.
    portal.press("toggleMainWindow");
    // Waiting for at least two and then checking for exactly two lets a stray extra count fail the
    // check instead of timing out.
    ASSERT_TRUE(test::waitUntil([&] { return toggles >= 2; }));
    EXPECT_EQ(toggles, 2);
    EXPECT_EQ(panels, 0);

    // A second name goes to the desktop with the first one kept.
    shortcuts.setEnabled(shortcuts::kToggleFloatingPanels, true);
    ASSERT_TRUE(test::waitUntil([&] { return portal.binds.size() == 2; }));
    EXPECT_EQ(portal.binds[1].size(), 2);
    portal.press("toggleFloatingPanels");
    ASSERT_TRUE(test::waitUntil([&] { return panels == 1; }));

    // Switched off, its key reaches nothing; switched on again, no new request is needed.
    shortcuts.setEnabled(shortcuts::kToggleMainWindow, false);
    portal.press("toggleMainWindow");
    portal.press("toggleFloatingPanels");
    ASSERT_TRUE(test::waitUntil([&] { return panels == 2; }));
    EXPECT_EQ(toggles, 2);
    shortcuts.setEnabled(shortcuts::kToggleMainWindow, true);
    portal.press("toggleMainWindow");
    // Same pattern: any press wrongly let through before this one would show as a count above
    // three.
    ASSERT_TRUE(test::waitUntil([&] { return toggles >= 3; }));
    EXPECT_EQ(toggles, 3);
    EXPECT_EQ(portal.binds.size(), 2u);
}

} // namespace

#include "PortalHotKeyBackend_test.moc"
