/*
 * Maps the activation policy to window flags and reapplies them to the tracked window whenever
 * either the policy or the window changes.
 */
#include "platform/linux/TaskbarDockPolicy.h"

namespace quillpane {

Qt::WindowFlags TaskbarDockPolicy::windowFlagsFor(ActivationPolicy policy)
{
    const Qt::WindowFlags common = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // Regular gives a Qt::Window with a taskbar entry; any other policy gives a Qt::Tool; both
    // stay frameless and on top.
    return (policy == ActivationPolicy::Regular ? Qt::Window : Qt::Tool) | common;
}

void TaskbarDockPolicy::setActivationPolicy(ActivationPolicy policy)
{
    m_policy = policy;
    apply();
}

void TaskbarDockPolicy::setWindow(QWidget *window)
{
    m_window = window;
    apply();
}

void TaskbarDockPolicy::apply()
{
    // m_window is a QPointer, so a destroyed window reads as null here.
    if (!m_window)
        return;
    const Qt::WindowFlags wanted = windowFlagsFor(m_policy);
    // Skipping equal flags avoids a needless hide and show.
    if (m_window->windowFlags() == wanted)
        return;
    // Changing the flags hides a window; keep what the user sees.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlags(wanted);
    if (visible)
        m_window->show();
}

} // namespace quillpane
