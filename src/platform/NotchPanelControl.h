#pragma once

namespace quillpane {

// Shows or tears down the panel at the top centre of the primary screen.
class NotchPanelControl
{
public:
    virtual ~NotchPanelControl() = default;
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace quillpane
