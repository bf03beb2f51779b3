/*
 * Hands the addresses UrlOpener lets through to Qt's desktop services.
 */
#include "platform/linux/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace quillpane {

bool DesktopUrlOpener::handOver(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quillpane
