#include "support/ChildSanitizerLogs.h"
#include "support/GuiStateCheck.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Listing tests must not need a display; views run offscreen unless told otherwise.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return RUN_ALL_TESTS();
    }
    const quillpane::test::ChildSanitizerLogs childLogs;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Qt's own widgets (the file dialog) keep their state in the user's settings: here they
    // keep it in a folder of the run's own.
    QTemporaryDir qtSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qtSettings.path());
    quillpane::test::addGuiPieces(quillpane::test::SharedStateCheck::install());
    const int status = RUN_ALL_TESTS();
    return childLogs.report() ? status : 1;
}
