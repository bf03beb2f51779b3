#pragma once

namespace quillpane::desktopEntry {

// The installed desktop entry's basename (com.quillpane.Quillpane.desktop) and the icon-theme
// name of the application icon: desktops tie windows, notifications and portal requests to
// the program through it.
inline constexpr char kId[] = "com.quillpane.Quillpane";

} // namespace quillpane::desktopEntry
