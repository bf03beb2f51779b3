#pragma once

#include "platform/DockPolicy.h"

namespace quillpane {

// For a process without a window system connection (headless tools): nothing to switch.
class NullDockPolicy : public DockPolicy
{
public:
    void setActivationPolicy(ActivationPolicy) override { }
};

} // namespace quillpane
