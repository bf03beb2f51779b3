#pragma once

// Plays a named sound of the freedesktop sound theme through canberra-gtk-play, or paplay
// with the theme's file, whichever is installed; without either nothing plays.

#include <QString>

namespace quillpane {

class SystemSoundPlayer
{
public:
    // Starts the player and returns at once; false when no player or no such sound was found.
    static bool play(const QString &name);
};

} // namespace quillpane
