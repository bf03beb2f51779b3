/*
 * Global hot keys through the desktop portal's GlobalShortcuts interface. The constructor asks the
 * portal for the interface's version. Only a successful answer subscribes to the Activated and
 * Deactivated signals, marks the backend available and starts a session. Grabs are recorded by
 * name in m_grabbed, and each event-loop turn sends at most one BindShortcuts request once the
 * session exists. m_bound keeps every name ever bound along with its combination. A name's
 * released callback runs on Deactivated, and only after an Activated for that name was seen in
 * this session.
 */
#include "platform/linux/PortalHotKeyBackend.h"

#include "model/ConsoleLog.h"
#include "platform/DesktopEntry.h"
#include "platform/GlobalShortcuts.h"
#include "platform/RunLater.h"
#include "platform/linux/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>

namespace quillpane {

// Writes one shortcut as a D-Bus structure of its id followed by its properties, the element type
// of the shortcut arrays the portal sends and receives.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void PortalHotKeyBackend::registerTypes()
{
    // A function-local static runs the registration once per process, however many backends are
    // made.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcutList>();
        return true;
    }();
    (void)registered;
}

std::optional<QString> PortalHotKeyBackend::portalTrigger(const std::string &combination)
{
    // The last '+'-separated part is the key and every part before it a modifier. For example,
    // "Ctrl+Shift+K" becomes "CTRL+SHIFT+k". "K" alone has one part and gives no trigger, and
    // "Hyper+K" fails on its unknown modifier.
    const QStringList parts = QString::fromStdString(combination).split(QLatin1Char('+'));
    if (parts.size() < 2)
        return std::nullopt;
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString mod = parts[i].trimmed().toLower();
        if (mod == QLatin1String("ctrl"))
            out << QStringLiteral("CTRL");
        else if (mod == QLatin1String("alt"))
            out << QStringLiteral("ALT");
        else if (mod == QLatin1String("shift"))
            out << QStringLiteral("SHIFT");
        else if (mod == QLatin1String("meta"))
            out << QStringLiteral("LOGO");
        else
            return std::nullopt;
    }
    const QString key = parts.last().trimmed();
    // Only a single ASCII letter or digit is accepted here, lower-cased; a non-ASCII letter gives
    // no trigger.
    if (key.size() == 1 && key.at(0).isLetterOrNumber() && key.at(0).unicode() < 0x80) {
        out << key.toLower();
    } else if (key.size() >= 2 && key.size() <= 3 && key.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = key.mid(1).toInt(&ok);
        if (!ok || n < 1 || n > 24)
            return std::nullopt;
        out << QStringLiteral("F%1").arg(n);
    } else if (key.compare(QLatin1String("Space"), Qt::CaseInsensitive) == 0) {
        out << QStringLiteral("space");
    } else {
        return std::nullopt;
    }
    return out.join(QLatin1Char('+'));
}

QString PortalHotKeyBackend::description(const std::string &name)
{
    if (name == shortcuts::kToggleMainWindow)
        return QStringLiteral("Show or hide the Quillpane window");
    if (name == shortcuts::kToggleFloatingPanels)
        return QStringLiteral("Show or hide the Quillpane desktop panels");
    // Names without a fixed text are shown to the user as they are.
    return QString::fromStdString(name);
}

PortalHotKeyBackend::PortalHotKeyBackend(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    registerTypes();
    // Without a bus the backend never becomes available, and every grab returns false.
    if (!m_bus.isConnected())
        return;
    // Reading the version property serves only as a probe: any answer that is not an error counts
    // as support.
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask << QString::fromLatin1(kInterface) << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError())
            return; // no portal, or one without global shortcuts: unavailable
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                      SLOT(onActivated(QDBusMessage)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                      SLOT(onDeactivated(QDBusMessage)));
        m_available = true;
        createSession();
        // At this point the session has only been requested; grabs made now wait in m_grabbed
        // until it exists.
        becameAvailable();
    });
}

PortalHotKeyBackend::~PortalHotKeyBackend()
{
    if (!m_session.isEmpty() && m_bus.isConnected()) {
        // The session is closed without waiting for a reply, since the object is going away.
        m_bus.call(QDBusMessage::createMethodCall(kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")),
                   QDBus::NoBlock);
    }
}

void PortalHotKeyBackend::createSession()
{
    // Stays true until the CreateSession response arrives, whether or not it succeeds.
    m_creatingSession = true;
    // A program outside a sandbox names itself first, so the desktop ties the shortcuts to
    // its desktop entry; portals without the registry simply answer with an error.
    QDBusMessage registry = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                           QStringLiteral("Register"));
    registry << QString::fromLatin1(desktopEntry::kId) << QVariantMap();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(registry), this);
    // CreateSession is sent whether Register succeeded or failed; its reply is never read.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusMessage create = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CreateSession"));
        QVariantMap options { { QStringLiteral("session_handle_token"), PortalRequest::newToken() } };
        PortalRequest::send(
            m_bus, create, options,
            [this](uint response, const QVariantMap &results) {
                m_creatingSession = false;
                const QString session = results.value(QStringLiteral("session_handle")).toString();
                // The portal reports 0 for success. Any other response, or an answer without a
                // handle, leaves the backend with no session, so later grabs are stored but never
                // bound.
                if (response != 0 || session.isEmpty()) {
                    printLine("Global shortcuts: the desktop portal made no shortcut session (response " +
                              std::to_string(response) + ")");
                    return;
                }
                m_session = session;
                // Grabs made while the session was being created are bound now.
                if (!m_grabbed.empty())
                    scheduleBind();
            },
            this);
    });
}

bool PortalHotKeyBackend::grab(const std::string &combination, std::function<void()> released)
{
    return grabNamed(combination, combination, std::move(released));
}

void PortalHotKeyBackend::ungrab(const std::string &combination)
{
    ungrabNamed(combination, combination);
}

bool PortalHotKeyBackend::grabNamed(const std::string &name, const std::string &combination,
                                    std::function<void()> released)
{
    if (!m_available)
        return false;
    // Grabbing a name again replaces its combination and callback.
    m_grabbed[name] = Wanted { combination, std::move(released) };
    const auto bound = m_bound.find(name);
    // A name already bound with the same combination needs no new request. For example,
    // re-enabling a shortcut with an unchanged key returns true without contacting the desktop.
    if (bound == m_bound.end() || bound->second != combination)
        scheduleBind();
    return true;
}

void PortalHotKeyBackend::ungrabNamed(const std::string &name, const std::string & /*combination*/)
{
    // The portal has no unbinding: the desktop keeps the key, and its presses are ignored.
    m_grabbed.erase(name);
    // Dropping the press keeps a later Deactivated for this name from running a callback.
    m_pressed.erase(name);
}

void PortalHotKeyBackend::scheduleBind()
{
    // A bind is already queued and will pick up this grab, since bind() reads m_grabbed when it
    // runs.
    if (m_bindQueued)
        return;
    m_bindQueued = true;
    // Names enabled in one turn go to the desktop in one request (one dialog at most).
    runLater(this, [this] {
        m_bindQueued = false;
        bind();
    });
}

void PortalHotKeyBackend::bind()
{
    // Grabs stay recorded, and the CreateSession response calls scheduleBind once the session
    // exists.
    if (m_session.isEmpty())
        return; // bound once the session exists
    // Every name ever asked for: binding replaces the program's list, and a disabled name
    // must keep its key for when it is enabled again.
    for (const auto &[name, wanted] : m_grabbed)
        m_bound[name] = wanted.combination;
    PortalShortcutList list;
    // Every shortcut carries a description. preferred_trigger is set only when the combination
    // translates, and otherwise the desktop chooses or asks for a key.
    for (const auto &[name, combination] : m_bound) {
        PortalShortcut shortcut { QString::fromStdString(name),
                                  { { QStringLiteral("description"), description(name) } } };
        if (const auto trigger = portalTrigger(combination))
            shortcut.properties.insert(QStringLiteral("preferred_trigger"), *trigger);
        list << shortcut;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BindShortcuts"));
    // The empty string is the parent-window argument of BindShortcuts; the options map is added by
    // PortalRequest::send.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(list) << QString();
    PortalRequest::send(
        m_bus, call, {},
        [](uint response, const QVariantMap &results) {
            if (response != 0) {
                printLine("Global shortcuts: the desktop did not bind them (response " + std::to_string(response) +
                          ")");
                return;
            }
            PortalShortcutList bound;
            const QVariant value = results.value(QStringLiteral("shortcuts"));
            if (value.canConvert<QDBusArgument>())
                value.value<QDBusArgument>() >> bound;
            for (const PortalShortcut &s : bound) {
                const QString keys = s.properties.value(QStringLiteral("trigger_description")).toString();
                printLine("Global shortcut " + s.id.toStdString() + ": " +
                          (keys.isEmpty() ? std::string("no key assigned") : keys.toStdString()));
            }
        },
        this);
}

std::optional<std::string> PortalHotKeyBackend::shortcutOfThisSession(const QDBusMessage &signal) const
{
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> args = signal.arguments();
    // Signals meant for another session, arriving before a session exists, or with a malformed id
    // are ignored.
    if (args.size() < 2 || m_session.isEmpty() || args[0].value<QDBusObjectPath>().path() != m_session ||
        args[1].typeId() != QMetaType::QString)
        return std::nullopt;
    return args[1].toString().toStdString();
}

void PortalHotKeyBackend::onActivated(const QDBusMessage &signal)
{
    const auto name = shortcutOfThisSession(signal);
    // Presses of names that are no longer grabbed are not recorded, so their release runs nothing.
    if (name && m_grabbed.count(*name))
        m_pressed.insert(*name);
}

void PortalHotKeyBackend::onDeactivated(const QDBusMessage &signal)
{
    const auto shortcut = shortcutOfThisSession(signal);
    if (!shortcut)
        return;
    const std::string name = *shortcut;
    // Only a press this session saw counts as a release of the shortcut.
    if (!m_pressed.erase(name))
        return;
    const auto it = m_grabbed.find(name);
    // A grab may have been made without a callback, which is checked before calling it.
    if (it != m_grabbed.end() && it->second.released)
        it->second.released();
}

} // namespace quillpane
