#pragma once

#include "platform/DockPolicy.h"

#include <QPointer>
#include <QWidget>

namespace quillpane {

// "Show in Dock" on Linux: a regular application gives the main window a taskbar entry; an
// accessory keeps it a tool window that lives in the tray only.
class TaskbarDockPolicy : public DockPolicy
{
public:
    static Qt::WindowFlags windowFlagsFor(ActivationPolicy policy);

    void setActivationPolicy(ActivationPolicy policy) override;
    // The window the policy applies to; the current policy is applied to it at once.
    void setWindow(QWidget *window);
    ActivationPolicy policy() const { return m_policy; }

private:
    void apply();

    QPointer<QWidget> m_window;
    ActivationPolicy m_policy = ActivationPolicy::Accessory;
};

} // namespace quillpane
