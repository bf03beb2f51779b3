#pragma once

// The user's choice between following the desktop's light or dark appearance and always
// using one of them, kept in the user defaults and applied as a palette per window.

#include <QColor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace quillpane {

class UserDefaults;

enum class AppearanceMode { system, light, dark };

// Every mode in the order the settings picker offers them.
inline constexpr std::array<AppearanceMode, 3> allAppearanceModes { AppearanceMode::system,
                                                                    AppearanceMode::light,
                                                                    AppearanceMode::dark };

// "System", "Light", "Dark".
std::string_view rawValue(AppearanceMode mode);
// Exactly the three raw values (case-sensitive); any other text gives nothing.
std::optional<AppearanceMode> appearanceModeFromRawValue(std::string_view text);

enum class ColorScheme { light, dark };

// The scheme a window asks for: none for system (the desktop's own appearance).
std::optional<ColorScheme> preferredColorScheme(AppearanceMode mode);
// The scheme a window ends up in, given the desktop's.
ColorScheme effectiveColorScheme(AppearanceMode mode, ColorScheme desktop);
// The desktop's scheme: the portal's "color-scheme" (1 prefers dark, 2 prefers light), else
// (no portal, or no preference) the lightness of the desktop palette's window colour.
ColorScheme desktopColorScheme(std::optional<unsigned> portalColorScheme, const QColor &desktopWindowColor);
ColorScheme colorSchemeOf(const QPalette &palette);
// Our own palettes, used where the desktop's palette is of the other scheme.
QPalette paletteFor(ColorScheme scheme);

// Which palette a window gets: the desktop's when it already has the wanted lightness (so
// the desktop's look is kept), else ours of the wanted scheme.
enum class PaletteChoice { desktop, ownLight, ownDark };
PaletteChoice paletteChoice(AppearanceMode mode, ColorScheme desktop, ColorScheme desktopPaletteScheme);

class ThemeManager : public QObject
{
    Q_OBJECT

public:
    explicit ThemeManager(UserDefaults &defaults, QObject *parent = nullptr);
    // Gives the application back the desktop's palette when it had changed it.
    ~ThemeManager() override;

    const std::string appearanceKey = "appearanceMode";

    AppearanceMode appearanceMode() const { return m_appearanceMode; }
    // Publishes the mode, then saves it.
    void setAppearanceMode(AppearanceMode mode);
    void saveAppearanceMode();

    ColorScheme desktopScheme() const;
    ColorScheme effectiveScheme() const { return effectiveColorScheme(m_appearanceMode, desktopScheme()); }

    // Gives the window its palette now and whenever the mode or the desktop's scheme changes.
    // From the first window on, the application's palette follows too, so menus, tooltips
    // and dialogs that belong to no tracked window take the same appearance.
    void applyTo(QWidget *window);

    // Reads the desktop portal's colour scheme and follows its changes.
    void followDesktopPortal(QDBusConnection bus);
    // For tests and desktops without a portal: the portal's raw "color-scheme" value.
    void setPortalColorScheme(std::optional<unsigned> value);

signals:
    void appearanceModeChanged(quillpane::AppearanceMode mode);

private slots:
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void applyAll();
    void apply(QWidget *window) const;
    QPalette chosenPalette() const;
    void applyToApplication();

    UserDefaults &m_defaults;
    AppearanceMode m_appearanceMode = AppearanceMode::system;
    std::optional<unsigned> m_portalColorScheme;
    std::vector<QPointer<QWidget>> m_windows;
    // The application's palette as the desktop gave it, before this object changed it.
    QPalette m_desktopPalette;
    bool m_appliedToApplication = false;
};

} // namespace quillpane
