/*
 * Tests the appearance setting and ThemeManager. The stored mode is read without writing anything.
 * The desktop scheme comes from the portal value, or else from the lightness of the palette, and
 * the theme's own palette is used only when the desktop palette does not match the wanted scheme.
 * Changing the mode saves it, emits appearanceModeChanged once and repaints the windows given to
 * applyTo. Menus, dialogs and tooltips made later follow through the application palette, which is
 * given back when the theme is destroyed.
 */
#include "ui/style/ThemeManager.h"

#include "fakes/FakeUserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// The scheme a tooltip's colours make: light text on a dark base is dark.
ColorScheme schemeOfText(const QPalette &palette)
{
    // Compares tooltip text with tooltip base, so it catches a palette where only the base flipped
    // and the text was left unreadable.
    return palette.color(QPalette::ToolTipText).lightness() > palette.color(QPalette::ToolTipBase).lightness()
        ? ColorScheme::dark
        : ColorScheme::light;
}

TEST(AppearanceMode, RawValuesAreExactAndOrdered)
{
    std::vector<std::string_view> raw;
    for (const AppearanceMode mode : allAppearanceModes)
        raw.push_back(rawValue(mode));
    // Raw values are exact in case and listed in this order; "dark" in lower case is not a raw
    // value.
    EXPECT_EQ(raw, (std::vector<std::string_view> { "System", "Light", "Dark" }));
    for (const AppearanceMode mode : allAppearanceModes)
        EXPECT_EQ(appearanceModeFromRawValue(rawValue(mode)), mode);
    EXPECT_EQ(appearanceModeFromRawValue("dark"), std::nullopt);
    EXPECT_EQ(appearanceModeFromRawValue(""), std::nullopt);
}

TEST(ThemeManager, ReadsStoredModeAndWritesNothingAtCreation)
{
    struct Case
    {
        std::optional<Json> stored;
        AppearanceMode expected;
    };
    // Any stored value that is not one of the exact raw texts, a number included, reads as system.
    const Case cases[] = {
        { std::nullopt, AppearanceMode::system }, { Json("Light"), AppearanceMode::light },
        { Json("Dark"), AppearanceMode::dark },   { Json("System"), AppearanceMode::system },
        { Json("dark"), AppearanceMode::system }, { Json(3), AppearanceMode::system },
    };
    for (const Case &c : cases) {
        FakeUserDefaults defaults;
        if (c.stored)
            defaults.setValue("appearanceMode", *c.stored);
        // Creating the theme must not write anything, so an unreadable stored value is left as it
        // was rather than replaced by "System".
        const int writesBefore = defaults.writeCount();
        ThemeManager theme(defaults);
        EXPECT_EQ(theme.appearanceMode(), c.expected) << (c.stored ? c.stored->dump() : "absent");
        EXPECT_EQ(defaults.writeCount(), writesBefore);
        EXPECT_EQ(defaults.value("appearanceMode"), c.stored); // an unknown text stays as it was
    }
}

TEST(ThemeManager, DesktopSchemeFromPortalElsePaletteLightness)
{
    const QColor light(0xef, 0xef, 0xef), dark(0x20, 0x20, 0x20);
    struct Case
    {
        std::optional<unsigned> portal;
        QColor window;
        ColorScheme expected;
    };
    // Portal value 1 gives dark and 2 gives light, whatever the window colour. 0, an absent value
    // or any other number such as 7 falls back to the lightness of the window colour.
    const Case cases[] = {
        { 1u, light, ColorScheme::dark },          { 2u, dark, ColorScheme::light },
        { 0u, dark, ColorScheme::dark },           { 0u, light, ColorScheme::light },
        { std::nullopt, dark, ColorScheme::dark }, { std::nullopt, light, ColorScheme::light },
        { 7u, dark, ColorScheme::dark },
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktopColorScheme(c.portal, c.window), c.expected) << c.portal.value_or(99);
}

TEST(ThemeManager, PaletteChoiceFollowsModeAndKeepsTheDesktopLookWhenItFits)
{
    using enum ColorScheme;
    struct Case
    {
        AppearanceMode mode;
        ColorScheme desktop;
        ColorScheme desktopPalette;
        std::optional<ColorScheme> preferred;
        PaletteChoice expected;
    };
    // The desktop palette is kept whenever its scheme is the wanted one. In system mode the wanted
    // scheme is the desktop's, and in light or dark mode it is that mode's scheme. A mismatch
    // picks our own palette of the wanted scheme.
    const Case cases[] = {
        { AppearanceMode::system, light, light, std::nullopt, PaletteChoice::desktop },
        { AppearanceMode::system, dark, dark, std::nullopt, PaletteChoice::desktop },
        // The portal says dark but the platform palette is light: draw our dark one.
        { AppearanceMode::system, dark, light, std::nullopt, PaletteChoice::ownDark },
        { AppearanceMode::system, light, dark, std::nullopt, PaletteChoice::ownLight },
        { AppearanceMode::light, dark, dark, light, PaletteChoice::ownLight },
        { AppearanceMode::light, dark, light, light, PaletteChoice::desktop },
        { AppearanceMode::dark, light, light, dark, PaletteChoice::ownDark },
        { AppearanceMode::dark, dark, dark, dark, PaletteChoice::desktop },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.mode)));
        EXPECT_EQ(preferredColorScheme(c.mode), c.preferred);
        EXPECT_EQ(paletteChoice(c.mode, c.desktop, c.desktopPalette), c.expected);
    }
    EXPECT_EQ(colorSchemeOf(paletteFor(dark)), dark);
    EXPECT_EQ(colorSchemeOf(paletteFor(light)), light);
}

TEST(ThemeManager, MenusTooltipsAndDialogsTakeTheAppearanceAndTheDesktopsPaletteComesBack)
{
    const QPalette desktop = QApplication::palette();
    const ColorScheme desktopScheme = colorSchemeOf(desktop);
    // Picks the mode opposite to the test machine's palette, so each check below shows a real
    // change.
    const AppearanceMode other = desktopScheme == ColorScheme::dark ? AppearanceMode::light : AppearanceMode::dark;
    const ColorScheme otherScheme = desktopScheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    {
        FakeUserDefaults defaults;
        ThemeManager theme(defaults);
        QWidget window;
        theme.applyTo(&window);
        theme.setAppearanceMode(other);
        // Windows of their own that no one handed to the theme.
        QMenu menu;
        QDialog dialog;
        EXPECT_EQ(colorSchemeOf(window.palette()), otherScheme);
        EXPECT_EQ(colorSchemeOf(menu.palette()), otherScheme);
        EXPECT_EQ(colorSchemeOf(dialog.palette()), otherScheme);
        EXPECT_EQ(colorSchemeOf(QToolTip::palette()), otherScheme);
        EXPECT_EQ(schemeOfText(QToolTip::palette()), otherScheme);

        // System mode hands back the desktop's palette. The mode is then set to the other one
        // again, so the final check shows that destroying the theme restores the palette, not the
        // system mode.
        theme.setAppearanceMode(AppearanceMode::system);
        EXPECT_EQ(colorSchemeOf(QMenu().palette()), colorSchemeOf(desktop));
        theme.setAppearanceMode(other);
    }
    EXPECT_TRUE(QApplication::palette() == desktop) << "given back when the theme goes";
}

TEST(ThemeManager, ChangePublishesSavesAndRepaintsTrackedWindows)
{
    FakeUserDefaults defaults;
    ThemeManager theme(defaults);
    theme.setPortalColorScheme(2u); // the desktop is light
    QWidget window;
    theme.applyTo(&window);
    EXPECT_EQ(colorSchemeOf(window.palette()), ColorScheme::light);

    std::vector<AppearanceMode> published;
    QObject::connect(&theme, &ThemeManager::appearanceModeChanged,
                     [&](AppearanceMode m) { published.push_back(m); });
    // A single change emits once, stores the raw value "Dark" and repaints the tracked window.
    theme.setAppearanceMode(AppearanceMode::dark);
    EXPECT_EQ(published, std::vector<AppearanceMode> { AppearanceMode::dark });
    EXPECT_EQ(defaults.stringValue("appearanceMode"), "Dark");
    EXPECT_EQ(colorSchemeOf(window.palette()), ColorScheme::dark);

    // Back in system mode, the window follows the light desktop set above.
    theme.setAppearanceMode(AppearanceMode::system);
    EXPECT_EQ(defaults.stringValue("appearanceMode"), "System");
    EXPECT_EQ(colorSchemeOf(window.palette()), ColorScheme::light);

    theme.setPortalColorScheme(1u); // the desktop turns dark: System follows
    EXPECT_EQ(colorSchemeOf(window.palette()), ColorScheme::dark);
    EXPECT_EQ(theme.effectiveScheme(), ColorScheme::dark);
}

} // namespace
