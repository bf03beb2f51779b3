#pragma once

#include "model/Uuid.h"

namespace quillpane {

// Pins cards to the desktop as panels of their own. The desktop widget manager implements
// it; a tile given none cannot pin its card to the desktop.
class DesktopPinService
{
public:
    virtual ~DesktopPinService() = default;
    virtual bool isPinned(const Uuid &cardId) const = 0;
    virtual bool hasPanel(const Uuid &cardId) const = 0;
    virtual void showPanel(const Uuid &cardId) = 0;
    virtual void closePanel(const Uuid &cardId) = 0;
};

} // namespace quillpane
