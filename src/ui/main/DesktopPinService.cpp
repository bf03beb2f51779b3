/*
 * Holds one process-wide DesktopPinService pointer, written by setShared and read by shared(); it
 * stays null until setShared runs.
 */
#include "ui/main/DesktopPinService.h"

namespace quillpane {

namespace {
DesktopPinService *g_desktopPinService = nullptr;
}

DesktopPinService *DesktopPinService::shared()
{
    return g_desktopPinService;
}

void DesktopPinService::setShared(DesktopPinService *service)
{
    g_desktopPinService = service;
}

} // namespace quillpane
