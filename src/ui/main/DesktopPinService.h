#pragma once

#include "model/Uuid.h"

namespace quillpane {

// Pins cards to the desktop as panels of their own. The desktop widget manager implements
// it; until one is installed, cards cannot be pinned to the desktop.
class DesktopPinService
{
public:
    virtual ~DesktopPinService() = default;
    virtual bool isPinned(const Uuid &cardId) const = 0;
    virtual bool hasPanel(const Uuid &cardId) const = 0;
    virtual void showPanel(const Uuid &cardId) = 0;
    virtual void closePanel(const Uuid &cardId) = 0;

    static DesktopPinService *shared();
    static void setShared(DesktopPinService *service);
};

} // namespace quillpane
