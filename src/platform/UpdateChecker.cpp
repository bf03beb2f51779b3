/*
 * Builds the menu title for the update command, telling apart builds that never check.
 */
#include "platform/UpdateChecker.h"

namespace quillpane {

QString checkForUpdatesTitle(const UpdateChecker &updater)
{
    return updater.checksForUpdates() ? QStringLiteral("Check for Updates...")
                                      : QStringLiteral("Check for Updates... (off in this build)");
}

} // namespace quillpane
