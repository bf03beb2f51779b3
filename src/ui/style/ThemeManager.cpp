/*
 * Turns the stored appearance mode and the desktop's scheme into a palette for each tracked window
 * and for the application. The desktop's scheme comes from the portal's color-scheme value, or
 * otherwise from the lightness of the desktop palette. ThemeManager reads the mode at construction
 * and tracks windows weakly through applyTo. It reapplies palettes when the mode or the portal
 * value changes. The application's palette is changed only from the first applyTo on, and is
 * restored on destruction. followDesktopPortal reads the value asynchronously and listens for
 * later changes.
 */
#include "ui/style/ThemeManager.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace quillpane {

namespace {

// These identify the desktop portal's Settings interface, plus the group and key that are read and
// watched.
constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalSettings[] = "org.freedesktop.portal.Settings";
constexpr char kAppearanceGroup[] = "org.freedesktop.appearance";
constexpr char kColorSchemeKey[] = "color-scheme";

// The portal wraps values in one or more variants.
std::optional<unsigned> unwrapUnsigned(QVariant value)
{
    // Strips as many QDBusVariant layers as are present. The loop stops as soon as the held type
    // is no longer a QDBusVariant.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    // A value that does not convert gives nullopt, which desktopColorScheme treats as no
    // preference.
    const unsigned result = value.toUInt(&ok);
    return ok ? std::optional<unsigned>(result) : std::nullopt;
}

ColorScheme schemeOfWindowColor(const QColor &window)
{
    // Lightness runs from 0 to 255. For example, the own dark window grey 0x1e has lightness 30
    // and reads as dark, while 0xf5 has 245 and reads as light.
    return window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

} // namespace

std::string_view rawValue(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        return "System";
    case AppearanceMode::light:
        return "Light";
    case AppearanceMode::dark:
        return "Dark";
    }
    // Reached only by a value outside the three enumerators.
    return "System";
}

std::optional<AppearanceMode> appearanceModeFromRawValue(std::string_view text)
{
    for (const AppearanceMode mode : allAppearanceModes) {
        // An exact, case-sensitive match of each mode's raw value, in the order allAppearanceModes
        // lists them.
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

std::optional<ColorScheme> preferredColorScheme(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        return std::nullopt;
    case AppearanceMode::light:
        return ColorScheme::light;
    case AppearanceMode::dark:
        return ColorScheme::dark;
    }
    return std::nullopt;
}

ColorScheme effectiveColorScheme(AppearanceMode mode, ColorScheme desktop)
{
    // System yields no preference, so the desktop's scheme is used.
    return preferredColorScheme(mode).value_or(desktop);
}

ColorScheme desktopColorScheme(std::optional<unsigned> portalColorScheme, const QColor &desktopWindowColor)
{
    // An empty optional compares unequal to both 1 and 2. No portal, 0 or any other value
    // therefore falls through to the lightness test.
    if (portalColorScheme == 1u)
        return ColorScheme::dark;
    if (portalColorScheme == 2u)
        return ColorScheme::light;
    return schemeOfWindowColor(desktopWindowColor);
}

ColorScheme colorSchemeOf(const QPalette &palette)
{
    return schemeOfWindowColor(palette.color(QPalette::Window));
}

QPalette paletteFor(ColorScheme scheme)
{
    QPalette p;
    const bool dark = scheme == ColorScheme::dark;
    const QColor window = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf5, 0xf5, 0xf5);
    const QColor base = dark ? QColor(0x28, 0x28, 0x28) : QColor(0xff, 0xff, 0xff);
    const QColor text = dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1d, 0x1d, 0x1f);
    const QColor button = dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xe8, 0xe8, 0xea);
    const QColor highlight = dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    const QColor disabledText(0x8e, 0x8e, 0x93);
    // setColor without a group sets the role in every colour group. The Disabled overrides below
    // must come after these calls.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? QColor(0x32, 0x32, 0x34) : QColor(0xf0, 0xf0, 0xf2));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, dark ? QColor(Qt::white) : QColor(Qt::black));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::Link, highlight);
    p.setColor(QPalette::LinkVisited, dark ? QColor(0xbf, 0x5a, 0xf2) : QColor(0xaf, 0x52, 0xde));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, dark ? QColor(0x48, 0x48, 0x4a) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xe5, 0xe5, 0xea));
    p.setColor(QPalette::Mid, dark ? QColor(0x2c, 0x2c, 0x2e) : QColor(0xc7, 0xc7, 0xcc));
    p.setColor(QPalette::Dark, dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xa0, 0xa0, 0xa5));
    p.setColor(QPalette::Shadow, QColor(Qt::black));
    // Only the three text roles get a disabled colour of their own. Every other role looks the
    // same when disabled.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

PaletteChoice paletteChoice(AppearanceMode mode, ColorScheme desktop, ColorScheme desktopPaletteScheme)
{
    // The desktop's scheme and its palette's scheme can differ. For example, if the portal prefers
    // dark while the palette is light, system mode wants dark and gets ownDark. If the wanted
    // scheme equals the palette's scheme, the desktop palette is kept.
    const ColorScheme wanted = effectiveColorScheme(mode, desktop);
    if (wanted == desktopPaletteScheme)
        return PaletteChoice::desktop;
    return wanted == ColorScheme::dark ? PaletteChoice::ownDark : PaletteChoice::ownLight;
}

ThemeManager::ThemeManager(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_desktopPalette(QApplication::palette())
{
    // Unknown texts read as System and stay stored as they are until the user chooses.
    const std::string stored = m_defaults.stringValue(appearanceKey).value_or("System");
    // The stored text is not rewritten here, so an unknown value survives until setAppearanceMode
    // saves.
    m_appearanceMode = appearanceModeFromRawValue(stored).value_or(AppearanceMode::system);
}

ThemeManager::~ThemeManager()
{
    // Restores the palette only if applyToApplication ever ran.
    if (m_appliedToApplication) {
        QApplication::setPalette(m_desktopPalette);
        QToolTip::setPalette(m_desktopPalette);
    }
}

void ThemeManager::setAppearanceMode(AppearanceMode mode)
{
    m_appearanceMode = mode;
    // The palettes are applied before the signal, so listeners already see the new look. The mode
    // is saved on every call, even when it is unchanged.
    applyAll();
    emit appearanceModeChanged(mode);
    saveAppearanceMode();
}

void ThemeManager::saveAppearanceMode()
{
    m_defaults.setString(appearanceKey, std::string(rawValue(m_appearanceMode)));
}

ColorScheme ThemeManager::desktopScheme() const
{
    return desktopColorScheme(m_portalColorScheme, m_desktopPalette.color(QPalette::Window));
}

void ThemeManager::applyTo(QWidget *window)
{
    if (!window)
        return;
    // QPointer becomes null when its widget is destroyed. Those entries are dropped here, before
    // the duplicate check, so the list does not keep dead windows.
    m_windows.erase(
        std::remove_if(m_windows.begin(), m_windows.end(), [](const QPointer<QWidget> &w) { return !w; }),
        m_windows.end());
    // Repeated calls for one window keep a single entry.
    if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
        m_windows.emplace_back(window);
    // The application's palette goes first. A window that takes the desktop choice gets an empty
    // palette and inherits whatever the application holds.
    applyToApplication();
    apply(window);
}

QPalette ThemeManager::chosenPalette() const
{
    switch (paletteChoice(m_appearanceMode, desktopScheme(), colorSchemeOf(m_desktopPalette))) {
    case PaletteChoice::desktop:
        return m_desktopPalette;
    case PaletteChoice::ownLight:
        return paletteFor(ColorScheme::light);
    case PaletteChoice::ownDark:
        return paletteFor(ColorScheme::dark);
    }
    return m_desktopPalette;
}

void ThemeManager::applyToApplication()
{
    const QPalette chosen = chosenPalette();
    m_appliedToApplication = true;
    // Menus, tooltips and dialogs are windows of their own: they read these two.
    if (!(QApplication::palette() == chosen))
        QApplication::setPalette(chosen);
    QToolTip::setPalette(chosen);
}

void ThemeManager::apply(QWidget *window) const
{
    switch (paletteChoice(m_appearanceMode, desktopScheme(), colorSchemeOf(m_desktopPalette))) {
    case PaletteChoice::desktop:
        window->setPalette(QPalette()); // nothing set: inherits the application's palette
        break;
    case PaletteChoice::ownLight:
        window->setPalette(paletteFor(ColorScheme::light));
        break;
    case PaletteChoice::ownDark:
        window->setPalette(paletteFor(ColorScheme::dark));
        break;
    }
}

void ThemeManager::applyAll()
{
    // Before the first applyTo, a mode or portal change only records the value and leaves the
    // application's palette alone.
    if (m_appliedToApplication || !m_windows.empty())
        applyToApplication();
    for (const QPointer<QWidget> &window : m_windows) {
        // Destroyed windows are skipped here; they are pruned only in applyTo.
        if (window)
            apply(window);
    }
}

void ThemeManager::setPortalColorScheme(std::optional<unsigned> value)
{
    m_portalColorScheme = value;
    applyAll();
}

void ThemeManager::followDesktopPortal(QDBusConnection bus)
{
    // Without a bus, the portal value stays empty and the lightness test decides.
    if (!bus.isConnected())
        return;
    // Subscribing before the Read is sent means a change arriving while the reply is pending is
    // not lost.
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    read << QString::fromLatin1(kAppearanceGroup) << QString::fromLatin1(kColorSchemeKey);
    // Asynchronous: a slow or absent portal must not hold up the start.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // The watcher is parented to this object and deleted once its finished signal has been
        // handled.
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError())
            setPortalColorScheme(unwrapUnsigned(QVariant::fromValue(reply.value())));
    });
}

void ThemeManager::onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // Every other portal setting is ignored.
    if (group == QLatin1String(kAppearanceGroup) && key == QLatin1String(kColorSchemeKey))
        setPortalColorScheme(unwrapUnsigned(value.variant()));
}

} // namespace quillpane
