#pragma once

namespace quillpane {

// Whether the application shows in the taskbar (a regular application) or lives in the
// tray only (an accessory).
enum class ActivationPolicy { Regular, Accessory };

class DockPolicy
{
public:
    virtual ~DockPolicy() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
};

} // namespace quillpane
