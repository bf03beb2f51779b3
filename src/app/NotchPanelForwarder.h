#pragma once

#include "platform/NotchPanelControl.h"

namespace quillpane {

// Settings are built before the views; they reach the notch panel only on a later turn of the
// event loop, by which time the panel's manager is handed in here.
class NotchPanelForwarder : public NotchPanelControl
{
public:
    void setTarget(NotchPanelControl *target) { m_target = target; }
    void setEnabled(bool enabled) override
    {
        if (m_target)
            m_target->setEnabled(enabled);
    }

private:
    NotchPanelControl *m_target = nullptr;
};

} // namespace quillpane
