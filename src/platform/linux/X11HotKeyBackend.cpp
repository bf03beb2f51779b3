/*
 * Registers global hot keys on X11 by grabbing key combinations on the root window and calling a
 * handler when a grabbed key is released. parse() turns a Qt portable-text combination into a
 * keysym and a core modifier mask. grab() maps the keysym to a keycode, grabs it once per lock
 * state and stores it under its text. nativeEventFilter() matches key-release events against the
 * stored grabs. Without the xcb platform, or in a build without X11, isAvailable() is false and
 * grab() fails.
 */
#include "platform/linux/X11HotKeyBackend.h"

#include <QGuiApplication>
#include <QKeySequence>

#include <array>
#include <cstdlib>

#ifdef QUILLPANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
// Xlib's macros collide with Qt names used below.
#undef KeyPress
#undef KeyRelease
#undef None
#endif

namespace quillpane {

namespace {
// Core modifier masks (X protocol values).
constexpr std::uint16_t kShift = 1 << 0, kLock = 1 << 1, kControl = 1 << 2, kMod1 = 1 << 3, kMod2 = 1 << 4,
                        kMod4 = 1 << 6;
// Only these bits are compared on release, so Caps Lock (kLock) and Num Lock (kMod2) in an event's
// state never stop a match.
constexpr std::uint16_t kRelevant = kShift | kControl | kMod1 | kMod4;
// Every combination is grabbed once per Caps Lock and Num Lock state.
constexpr std::array<std::uint16_t, 4> kLockStates { 0, kLock, kMod2, kLock | kMod2 };
} // namespace

// Accepts exactly one chord. For example, "Ctrl+Alt+K" gives keysym 'a' + 10 = 'k' (0x6b) and
// modifiers 4|8 = 12, and "Shift+F3" gives 0xffbe + 2 = 0xffc0 with modifiers 1. Any other key
// yields nullopt.
std::optional<X11HotKeyBackend::Combination> X11HotKeyBackend::parse(const std::string &text)
{
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combo = sequence[0];
    const int key = combo.key();
    Combination out;
    // Keysyms: Latin-1 letters and digits are their lower-case code; F1 is 0xffbe onwards.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        out.keysym = static_cast<std::uint32_t>('a' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        out.keysym = static_cast<std::uint32_t>('0' + (key - Qt::Key_0));
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        out.keysym = 0xffbe + static_cast<std::uint32_t>(key - Qt::Key_F1);
    else if (key == Qt::Key_Space)
        out.keysym = 0x20;
    else
        return std::nullopt;
    // Alt maps to Mod1 and Meta to Mod4; modifiers other than the four tested here are dropped.
    const auto mods = combo.keyboardModifiers();
    if (mods & Qt::ShiftModifier)
        out.modifiers |= kShift;
    if (mods & Qt::ControlModifier)
        out.modifiers |= kControl;
    if (mods & Qt::AltModifier)
        out.modifiers |= kMod1;
    if (mods & Qt::MetaModifier)
        out.modifiers |= kMod4;
    if (out.modifiers == 0)
        return std::nullopt; // a bare key would be taken from every other program
    return out;
}

// Only under the xcb platform with a live connection, display and screen does it keep them and
// install itself as a native event filter; otherwise it returns before storing anything.
X11HotKeyBackend::X11HotKeyBackend()
{
#ifdef QUILLPANE_HAVE_X11
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !x11->display())
        return;
    auto *connection = x11->connection();
    // Grabs are made on the first screen's root window only.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    m_connection = connection;
    m_display = x11->display();
    m_root = screen->root;
    app->installNativeEventFilter(this);
#endif
}

// Releases every key still held; the filter is removed only when the constructor got far enough to
// install it.
X11HotKeyBackend::~X11HotKeyBackend()
{
    for (const auto &[name, grab] : m_grabs)
        ungrabKey(grab);
    if (auto *app = QCoreApplication::instance(); app && m_connection)
        app->removeNativeEventFilter(this);
}

bool X11HotKeyBackend::isAvailable() const
{
    return m_connection != nullptr;
}

bool X11HotKeyBackend::grab(const std::string &combination, std::function<void()> released)
{
#ifdef QUILLPANE_HAVE_X11
    if (!isAvailable())
        return false;
    const auto parsed = parse(combination);
    if (!parsed)
        return false;
    // A keycode of 0 means the current keyboard map has no key for this keysym.
    const KeyCode keycode = XKeysymToKeycode(static_cast<Display *>(m_display), parsed->keysym);
    if (keycode == 0)
        return false;
    // Dropping an earlier grab of the same text first lets a repeated grab replace its handler.
    ungrab(combination);
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    // Caps Lock and Num Lock must not stop the combination from working.
    for (const std::uint16_t extra : kLockStates) {
        // Each grab is checked synchronously. The first refusal releases all four lock states for
        // this key and modifiers, so no partial grab stays behind.
        const auto cookie = xcb_grab_key_checked(connection, 1, m_root, parsed->modifiers | extra, keycode,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            // Another program holds it.
            std::free(error);
            ungrabKey(Grab { keycode, parsed->modifiers, {} });
            return false;
        }
    }
    // Stored under the text as given, which is the key ungrab() looks up.
    m_grabs[combination] = Grab { keycode, parsed->modifiers, std::move(released) };
    return true;
#else
    (void)combination;
    (void)released;
    return false;
#endif
}

// Ungrabbing text that was never grabbed does nothing.
void X11HotKeyBackend::ungrab(const std::string &combination)
{
    const auto it = m_grabs.find(combination);
    if (it == m_grabs.end())
        return;
    ungrabKey(it->second);
    m_grabs.erase(it);
}

void X11HotKeyBackend::ungrabKey(const Grab &grab)
{
#ifdef QUILLPANE_HAVE_X11
    if (!m_connection)
        return;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    for (const std::uint16_t extra : kLockStates)
        xcb_ungrab_key(connection, grab.keycode, m_root, grab.modifiers | extra);
    // Ungrab requests are unchecked, so the flush is what sends them to the server now.
    xcb_flush(connection);
#else
    (void)grab;
#endif
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef QUILLPANE_HAVE_X11
    // Returning false lets Qt handle the event as usual; only a matched release is swallowed.
    if (eventType != "xcb_generic_event_t" || m_grabs.empty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking 0x80 drops the flag of events sent by SendEvent, so those are matched too.
    if ((event->response_type & ~0x80) != XCB_KEY_RELEASE)
        return false;
    const auto *release = static_cast<const xcb_key_release_event_t *>(message);
    for (const auto &[name, grab] : m_grabs) {
        // For example, a Ctrl+Alt grab (modifiers 12) matches a release whose state is 12|kLock =
        // 14, because 14 & kRelevant is 12.
        if (grab.keycode == release->detail && (release->state & kRelevant) == grab.modifiers) {
            const auto handler = grab.released; // the handler may change the grabs
            if (handler)
                handler();
            // Only the first matching grab runs, and returning true keeps this release from
            // reaching Qt.
            return true;
        }
    }
#else
    (void)eventType;
    (void)message;
#endif
    return false;
}

} // namespace quillpane
