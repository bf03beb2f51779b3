/*
 * Tests X11HotKeyBackend: parsing shortcut text into a key code plus a modifier mask, and grabbing
 * that shortcut only when the Qt platform is xcb. parse is static and is checked against a table
 * of cases. Grabbing depends on the display the test runs under.
 */
#include "platform/linux/X11HotKeyBackend.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

TEST(X11HotKeyBackendTest, ParsesCombinations)
{
    using C = X11HotKeyBackend::Combination;
    // The modifier bit values that parse is expected to put in Combination's mask.
    constexpr std::uint16_t shift = 1, control = 4, alt = 8, super = 64;
    struct Case
    {
        const char *text;
        std::optional<C> expected;
    };
    // Letters come back lowercase, and named keys come back as their code. Text with no modifier,
    // an unmapped key, a two-step chord, empty text or malformed text all give nullopt.
    const Case cases[] = {
        { "Ctrl+Alt+Meta+M", C { 'm', control | alt | super } },
        { "Ctrl+Alt+Meta+F", C { 'f', control | alt | super } },
        { "Shift+Ctrl+7", C { '7', shift | control } },
        { "Alt+F12", C { 0xffc9, alt } },
        { "Meta+Space", C { 0x20, super } },
        { "M", std::nullopt }, // no modifier
        { "Ctrl+Left", std::nullopt }, // not a key this backend maps
        { "Ctrl+A, Ctrl+B", std::nullopt }, // chords
        { "", std::nullopt },
        { "nonsense+++", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(X11HotKeyBackend::parse(c.text), c.expected);
    }
}

TEST(X11HotKeyBackendTest, GrabsOnlyOnAnX11Display)
{
    X11HotKeyBackend backend;
    // On any other platform, isAvailable is false and every grab fails.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        EXPECT_FALSE(backend.isAvailable());
        EXPECT_FALSE(backend.grab("Ctrl+Alt+Meta+M", [] {}));
        return;
    }
    ASSERT_TRUE(backend.isAvailable());
    // A shortcut that parse rejects also fails to grab.
    EXPECT_TRUE(backend.grab("Ctrl+Alt+Meta+M", [] {}));
    EXPECT_FALSE(backend.grab("Ctrl+Left", [] {}));
    backend.ungrab("Ctrl+Alt+Meta+M");
    // A second client may take it once it is free.
    X11HotKeyBackend other;
    // After ungrab, a separate backend instance can take the same combination.
    EXPECT_TRUE(other.grab("Ctrl+Alt+Meta+M", [] {}));
}

} // namespace
} // namespace quillpane
