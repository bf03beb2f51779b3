#pragma once

#include "platform/NotchPanelControl.h"

namespace quillpane {

// For a process without panels: there is nothing to show or tear down.
class NullNotchPanelControl : public NotchPanelControl
{
public:
    void setEnabled(bool) override { }
};

} // namespace quillpane
