#pragma once

// Global shortcuts through the XDG desktop portal's GlobalShortcuts interface (Wayland
// sessions of GNOME 48+, KDE Plasma 6, Hyprland). The program asks for its named shortcuts with
// their preferred keys; the desktop decides the keys (and may ask the user) and reports when
// one is pressed and let go. Unavailable where no portal offers the interface.

#include "platform/HotKeyBackend.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace quillpane {

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut
{
    QString id;
    QVariantMap properties; // "description", "preferred_trigger"; "trigger_description" in answers
};
using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut);

class PortalHotKeyBackend : public QObject, public HotKeyBackend
{
    Q_OBJECT

public:
    static constexpr char kService[] = "org.freedesktop.portal.Desktop";
    static constexpr char kPath[] = "/org/freedesktop/portal/desktop";
    static constexpr char kInterface[] = "org.freedesktop.portal.GlobalShortcuts";

    // "Ctrl+Alt+Meta+M" -> "CTRL+ALT+LOGO+m" (the XDG shortcuts notation the portal takes);
    // nullopt for keys it has no name for here (the desktop then lets the user choose).
    static std::optional<QString> portalTrigger(const std::string &combination);
    // What the desktop shows for a shortcut name.
    static QString description(const std::string &name);
    static void registerTypes();

    // Asks the portal at once whether it offers global shortcuts; until it answers yes,
    // isAvailable() is false.
    explicit PortalHotKeyBackend(QDBusConnection bus, QObject *parent = nullptr);
    ~PortalHotKeyBackend() override;

    bool isAvailable() const override { return m_available; }
    bool grab(const std::string &combination, std::function<void()> released) override;
    void ungrab(const std::string &combination) override;
    bool grabNamed(const std::string &name, const std::string &combination, std::function<void()> released) override;
    void ungrabNamed(const std::string &name, const std::string &combination) override;

    // The session handle once the portal made one.
    const QString &session() const { return m_session; }

private slots:
    void onActivated(const QDBusMessage &signal);
    void onDeactivated(const QDBusMessage &signal);

private:
    struct Wanted
    {
        std::string combination;
        std::function<void()> released;
    };

    std::optional<std::string> shortcutOfThisSession(const QDBusMessage &signal) const;
    void createSession();
    void scheduleBind();
    void bind();

    QDBusConnection m_bus;
    bool m_available = false;
    bool m_creatingSession = false;
    bool m_bindQueued = false;
    QString m_session;
    std::map<std::string, Wanted> m_grabbed; // name -> what it is grabbed with
    std::map<std::string, std::string> m_bound; // name -> combination the portal was asked for
    std::set<std::string> m_pressed; // activated and not yet let go
};

} // namespace quillpane

Q_DECLARE_METATYPE(quillpane::PortalShortcut)
