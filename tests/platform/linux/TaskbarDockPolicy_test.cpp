/*
 * Checks how the taskbar dock policy maps activation policies to window types: Regular gives an
 * ordinary window, Accessory a tool window. A policy set before the window is attached applies on
 * attach, and switching a shown window keeps it visible and frameless.
 */
#include "platform/linux/TaskbarDockPolicy.h"

#include <gtest/gtest.h>

using namespace quillpane;

TEST(TaskbarDockPolicy, RegularGetsATaskbarEntryAccessoryStaysInTheTray)
{
    EXPECT_EQ(TaskbarDockPolicy::windowFlagsFor(ActivationPolicy::Regular) & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(TaskbarDockPolicy::windowFlagsFor(ActivationPolicy::Accessory) & Qt::WindowType_Mask, Qt::Tool);

    QWidget window;
    TaskbarDockPolicy policy;
    policy.setActivationPolicy(ActivationPolicy::Regular); // before the window exists: remembered
    policy.setWindow(&window);
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    window.show();
    policy.setActivationPolicy(ActivationPolicy::Accessory);
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}
